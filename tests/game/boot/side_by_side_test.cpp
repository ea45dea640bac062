// Two offline games in one process, side by side, each installed as the program installs it:
// different player names, languages and balances, and neither sees the other's player, chat,
// texts or money.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/i18n/localization_package.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/boot/game_boot.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/net/chat_game.h"
#include "game/net/game_manager.h"
#include "game/net/sync_player.h"
#include "game/ui/interface_links.h"
#include "game/ui/localization.h"
#include "game/ui/ui_element.h"

namespace {

namespace fs = std::filesystem;

engine::AppOptions Headless() {
  engine::AppOptions o;
  o.headless = true;
  return o;
}

struct OfflineGame {
  fs::path dir;
  game::Game game;  // outlives the world, as in the program
  engine::World world{7};
  engine::App app{world, Headless()};

  OfflineGame(const std::string& name, int language, int money)
      : dir(fs::temp_directory_path() / ("opencity-side-" + std::to_string(getpid()) + "-" + name)) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    game::GameOptions o;
    o.headless = true;
    o.offlineName = name;
    o.dataDir = dir.string();
    EXPECT_TRUE(game.Install(world, app, o));
    game::PlayerPrefs& prefs = game::PlayerPrefs::Of(world);
    prefs.SetInt(game::KeyLanguage, language);
    prefs.SetInt(game::KeyPlayerMoney, money);
    prefs.SetInt(game::KeyNoAds, 1);
    EXPECT_TRUE(world.LoadSceneNow(0));
  }
  ~OfflineGame() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void Step() { app.Step(1.0f / 60); }
  game::SyncPlayer* LocalPlayer() const {
    for (game::SyncPlayer* p : world.FindObjectsOfType<game::SyncPlayer>()) {
      if (p->isLocalPlayer()) return p;
    }
    return nullptr;
  }
  game::UI_element* Hud() { return game::InterfaceLinks::Of(world).hud; }
  game::ChatGame* Chat() const { return world.FindObjectOfType<game::ChatGame>(); }
  std::vector<std::string> ChatTexts() const {
    game::ChatGame* c = Chat();
    return c ? c->ListMessagePlayer : std::vector<std::string>();
  }
  void Say(const std::string& text) {
    game::ChatGame* c = Chat();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->inputFieldChat);
    c->inputFieldChat->SetText(text);
    c->SendMessagePlayer();
  }
};

// Steps both games in turn until `done` holds for both (or a generous number of frames passed).
template <class Done>
bool StepBoth(OfflineGame& a, OfflineGame& b, Done done, int maxFrames = 1200) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done(a) && done(b)) return true;
    a.Step();
    b.Step();
  }
  return done(a) && done(b);
}

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST(SideBySide, TwoOfflineGamesInOneProcessNeverSeeEachOther) {
  engine::log::SetQuiet(true);
  OfflineGame red("Red", 0, 500), blue("Blue", 1, 900);
  auto ready = [](OfflineGame& g) {
    game::SyncPlayer* p = g.LocalPlayer();
    return p && !p->SyncPlayerName.value().empty() && g.Hud() && g.Chat() && g.Hud()->_PlayerController;
  };
  ASSERT_TRUE(StepBoth(red, blue, ready));
  StepBoth(red, blue, [](OfflineGame&) { return false; }, 120);  // two seconds of both games

  // Players: each registry holds its own one player, under its own name.
  EXPECT_EQ(game::GameManager::Of(red.world).GetNamePlayers(), std::vector<std::string>{"Red"});
  EXPECT_EQ(game::GameManager::Of(blue.world).GetNamePlayers(), std::vector<std::string>{"Blue"});
  EXPECT_EQ(red.LocalPlayer()->SyncPlayerName.value(), "Red");
  EXPECT_EQ(blue.LocalPlayer()->SyncPlayerName.value(), "Blue");
  EXPECT_EQ(red.world.FindObjectsOfType<game::SyncPlayer>().size(), 1u);
  EXPECT_EQ(blue.world.FindObjectsOfType<game::SyncPlayer>().size(), 1u);

  // Texts: each world speaks its own language, down to the chat's greeting.
  EXPECT_EQ(engine::i18n::LocalizationPackage::Of(red.world).language(), "en");
  EXPECT_EQ(engine::i18n::LocalizationPackage::Of(blue.world).language(), "ru");
  const std::string hello = game::LocalizedTexts::Of(red.world).textGreetingChat;
  const std::string privet = game::LocalizedTexts::Of(blue.world).textGreetingChat;
  EXPECT_FALSE(hello.empty());
  EXPECT_FALSE(privet.empty());
  EXPECT_NE(hello, privet);
  EXPECT_TRUE(Has(red.ChatTexts(), hello));
  EXPECT_TRUE(Has(blue.ChatTexts(), privet));
  EXPECT_FALSE(Has(red.ChatTexts(), privet));

  // Chat: a line said in one game stays in it.
  red.Say("only for red");
  blue.Say("only for blue");
  StepBoth(red, blue, [](OfflineGame&) { return false; }, 30);
  EXPECT_TRUE(Has(red.ChatTexts(), "only for red"));
  EXPECT_FALSE(Has(red.ChatTexts(), "only for blue"));
  EXPECT_TRUE(Has(blue.ChatTexts(), "only for blue"));
  EXPECT_FALSE(Has(blue.ChatTexts(), "only for red"));

  // Money: each HUD counts toward its own saved balance.
  game::PlayerPrefs::Of(red.world).SetInt(game::KeyPlayerMoney, 1500);
  StepBoth(red, blue, [](OfflineGame&) { return false; }, 240);
  EXPECT_EQ(game::PlayerPrefs::Of(red.world).GetInt(game::KeyPlayerMoney), 1500);
  EXPECT_EQ(game::PlayerPrefs::Of(blue.world).GetInt(game::KeyPlayerMoney), 900);
  ASSERT_TRUE(red.Hud()->TextPlayerMoney && blue.Hud()->TextPlayerMoney);
  EXPECT_EQ(red.Hud()->TextPlayerMoney->text, "1500");
  EXPECT_EQ(blue.Hud()->TextPlayerMoney->text, "900");
  engine::log::SetQuiet(false);
}

}  // namespace
