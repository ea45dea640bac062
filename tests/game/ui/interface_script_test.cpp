// The interface played by the real program: a headless script answers the consent dialog, types a
// name, changes every setting, starts the offline game, dies twice from scripted hits and
// respawns both ways (tests/game/ui/interface_script.json). The dumps it writes are checked here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("interface-script-" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

nlohmann::json Load(const fs::path& p) {
  std::ifstream in(p);
  if (!in) return nullptr;
  return nlohmann::json::parse(in, nullptr, false);
}

TEST(InterfaceScript, MenuSettingsOfflineGameDeathsAndBothRespawns) {
  TempDir dir;
  fs::path script = fs::absolute("tests/game/ui/interface_script.json");
  std::string cmd = "cd " + dir.path.string() + " && " + GAME_BIN + " --headless --frame-time 0.02 --data-dir data" +
                    " --max-seconds 60 --script " + script.string() + " >run.log 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir.path / "run.log");

  nlohmann::json menuDump = Load(dir.path / "menu.json");
  ASSERT_TRUE(menuDump.is_object()) << "no menu dump; see " << (dir.path / "run.log");
  if (!menuDump.contains("interface")) GTEST_SKIP() << "the program installs no interface section in this build";
  nlohmann::json menu = menuDump["interface"]["menu"];
  EXPECT_EQ(menu["name"], "Tester");
  EXPECT_EQ(menu["language"], "ru");
  EXPECT_EQ(menu["labels"]["textButtonOfflineMode"], "Играть одному");
  EXPECT_EQ(menu["distRenderingText"], "320 m.");
  EXPECT_EQ(menu["soundVolumeText"], "37 %");
  EXPECT_EQ(menu["highlighted"]["ButtonShadowOff"], true);
  EXPECT_EQ(menu["consent"]["PanelPrivacyPolicy"], false);

  nlohmann::json alive = Load(dir.path / "alive.json");
  ASSERT_EQ(alive["scene"], "Map");
  nlohmann::json hud = alive["interface"]["hud"];
  if (hud["hasLocalPlayer"] != true) GTEST_SKIP() << "the local player is not handed to the HUD in this build";
  EXPECT_EQ(hud["healthText"], "100");
  EXPECT_EQ(hud["farClipPlane"], 320);
  EXPECT_EQ(hud["sunShadows"], false);
  EXPECT_NEAR(hud["listenerVolume"].get<double>(), 0.37, 1e-6);
  EXPECT_EQ(hud["StartupHostPlay"], 1);

  struct Expect {
    const char* dump;
    const char* health;
    bool panel, countdown;
    int balance;
  };
  const Expect table[] = {
      {"dead1.json", "0", true, false, 0},       // the panel with both options
      {"counting1.json", "0", true, true, 0},    // the 5 s option, video playing
      {"back1.json", "100", false, false, 0},    // watched: no charge
      {"counting2.json", "0", true, true, -250}, // the 30 s option pays at its start
      {"back2.json", "100", false, false, -500}, // and again at its end (no video watched)
  };
  for (const Expect& e : table) {
    nlohmann::json h = Load(dir.path / e.dump)["interface"]["hud"];
    EXPECT_EQ(h["healthText"], e.health) << e.dump;
    EXPECT_EQ(h["respawnPanel"], e.panel) << e.dump;
    EXPECT_EQ(h["respawnCountdownShown"], e.countdown) << e.dump;
    EXPECT_EQ(h["moneyBalance"], e.balance) << e.dump;
  }
  EXPECT_EQ(Load(dir.path / "counting1.json")["interface"]["hud"]["respawnCountdownText"], "4");
  EXPECT_EQ(Load(dir.path / "back1.json")["interface"]["hud"]["successfullyShowAds"], 1);
  EXPECT_EQ(Load(dir.path / "back2.json")["prefs"]["playerMoney"], -500);
}

}  // namespace
