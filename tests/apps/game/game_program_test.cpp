// The game program run as a real process: headless, with a script, writing a dump.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// Runs the built game binary headless through the shell and judges it from outside: by its exit
// status, by the JSON dump that a script step asks for, or by its captured text. Each test makes
// its own TempDir, writes its scripts there and passes the folder as --data-dir, so saved data
// passes between runs only where a test reuses the folder. The folder goes when the test body
// ends, also when a failed ASSERT returns early.
struct TempDir {
  fs::path path;
  TempDir() {
    // The process id keeps test processes running at the same time apart, and rand() tells apart
    // the folders made within one process.
    path = fs::temp_directory_path() / ("game-test-" + std::to_string(::getpid()) + "-" + std::to_string(rand()));
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

// Returns the raw status of std::system, not the exit code: on Linux an exit code of 1 comes back
// as 256. Callers therefore compare it only with 0. The arguments are pasted in unquoted, so the
// shell splits them at spaces.
int RunGame(const std::string& args) {
  std::string cmd = std::string(GAME_BIN) + " " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

TEST(GameProgram, HeadlessScriptWritesADumpAndExitsZero) {
  TempDir dir;
  fs::path script = dir.path / "s.json";
  fs::path dump = dir.path / "d.json";
  // The raw string is cut in two so that the dump path can stand between the quotes. The temporary
  // stream closes at the end of the statement, so the script is fully on disk before the game
  // starts.
  std::ofstream(script) << R"({"seed": 3, "steps": [{"at": 0.5, "dump": ")" << dump.string()
                        << R"("}, {"at": 1, "quit": true}]})";
  ASSERT_EQ(RunGame("--headless --data-dir " + dir.path.string() + " --script " + script.string()), 0);
  std::ifstream in(dump);
  ASSERT_TRUE(in) << "no dump written";
  nlohmann::json d = nlohmann::json::parse(in);
  EXPECT_EQ(d["scene"], "Menu");
  EXPECT_GE(d["time"].get<double>(), 0.5);
  EXPECT_TRUE(d["objects"].is_array());
}

TEST(GameProgram, ScriptedSavedKeysAreDumpedAndKeptForTheNextRun) {
  TempDir dir;
  fs::path first = dir.path / "first.json", second = dir.path / "second.json";
  fs::path dump = dir.path / "d.json";
  std::ofstream(first) << R"({"steps": [{"at": 0, "prefs": {"playerMoney": 1500, "NamePlayer": "Red"}},
                                        {"at": 0.1, "quit": true}]})";
  std::ofstream(second) << R"({"steps": [{"at": 0.1, "dump": ")" << dump.string() << R"("}, {"at": 0.2, "quit": true}]})";
  std::string data = " --headless --data-dir " + dir.path.string();
  // The order matters: only the first script sets the keys and only the second dumps, so the
  // values can reach the dump only through what the first run left in the shared data folder.
  ASSERT_EQ(RunGame(data + " --script " + first.string()), 0);
  ASSERT_EQ(RunGame(data + " --script " + second.string()), 0);
  std::ifstream in(dump);
  ASSERT_TRUE(in);
  nlohmann::json d = nlohmann::json::parse(in);
  EXPECT_EQ(d["prefs"]["playerMoney"], 1500);
  EXPECT_EQ(d["prefs"]["NamePlayer"], "Red");
}

// What ./run.sh plays without a display: the menu, the offline game, a walk and a jump.
TEST(GameProgram, DemoScriptPlaysTheOfflineGameAndExitsZero) {
  TempDir dir;
  fs::path out = dir.path / "out.txt";
  // RunGame throws the output away, so this test builds its own command. The script path is
  // relative and needs a working directory that contains assets/scripts.
  std::string cmd = std::string(GAME_BIN) + " --headless --data-dir " + dir.path.string() +
                    " --script assets/scripts/demo.json >" + out.string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::stringstream text;
  text << std::ifstream(out).rdbuf();
  EXPECT_NE(text.str().find("scene \"Map\""), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("\"airborne\":true"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("Done"), std::string::npos);
}

TEST(GameProgram, MalformedScriptExitsNonZero) {
  TempDir dir;
  fs::path script = dir.path / "bad.json";
  // This is well-formed JSON, but its step lacks the "at" time that the other scripts give.
  std::ofstream(script) << "{\"steps\": [{\"quit\": true}]}";
  const std::string data = "--headless --data-dir " + dir.path.string();
  EXPECT_NE(RunGame(data + " --script " + script.string()), 0);
  EXPECT_NE(RunGame(data + " --script " + (dir.path / "missing.json").string()), 0);
}

}  // namespace
