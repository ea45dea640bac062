// The HUD in a small "Map" scene: settings applied at start, health and the damage flash, the
// money display, the respawn options with and without a watched video, the free-money gift, the
// panel toggles and the cursor key.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ui/interface_dump.h"
#include "tests/game/ui/interface_fixture.h"

namespace game::test {
namespace {

TEST(Hud, StartAppliesTheMenuSettings) {
  InterfaceWorld t;
  PlayerPrefs::Of(t.world).SetInt(KeyFirstStart, 1);
  PlayerPrefs::Of(t.world).SetInt(KeyDistRendering, 320);
  // A stored 1 means shadows off; with nothing stored the next test gets soft shadows.
  PlayerPrefs::Of(t.world).SetInt(KeyShadow, 1);
  PlayerPrefs::Of(t.world).SetInt(KeyAudioVol, 37);
  PlayerPrefs::Of(t.world).SetInt(KeyPlayerMoney, 4200);
  UI_element* hud = t.LoadMap();
  EXPECT_FLOAT_EQ(engine::Camera::Main(t.world)->farClipPlane, 320);
  EXPECT_EQ(t.world.Find("Directional Light")->GetComponent<engine::Light>()->shadows, engine::LightShadows::None);
  EXPECT_FLOAT_EQ(ListenerVolume(), 0.37f);
  EXPECT_EQ(hud->TextPlayerHP->text, "100");
  // The start must put the saved balance in directly: counting up at 10000 per second would have
  // reached only 200 after the one frame LoadMap runs.
  EXPECT_EQ(hud->TextPlayerMoney->text, "4200");
  EXPECT_FALSE(hud->PanelVehicleControl->activeSelf());
  EXPECT_FALSE(hud->_ElementsControlPhone.ButtonMedicine->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(hud->FlashAlpha(), 0);
  // Without a local character the on-foot panels are hidden.
  EXPECT_FALSE(hud->PanelWeapon->activeSelf());
  EXPECT_FALSE(hud->PanelPlayerControll->activeSelf());
}

TEST(Hud, ShadowsOnAndTheMenusFirstStartValuesBeforeTheMenuEverRan) {
  InterfaceWorld t;
  t.LoadMap();
  EXPECT_FLOAT_EQ(engine::Camera::Main(t.world)->farClipPlane, 500);
  EXPECT_EQ(t.world.Find("Directional Light")->GetComponent<engine::Light>()->shadows, engine::LightShadows::Soft);
  EXPECT_FLOAT_EQ(ListenerVolume(), 1.0f);
}

TEST(Hud, DamageFlashStartsAtTheShareOfHealthAlreadyLost) {
  struct Case {
    int before, after;
    float flash;
  };
  // The flash starts at 1 - before / 100, from the health before the hit: 50 -> 30 gives 0.5, not
  // 0.7, and a hit at full health gives no flash.
  for (const Case& c : {Case{50, 30, 0.5f}, Case{100, 80, 0.0f}, Case{20, 5, 0.8f}}) {
    InterfaceWorld t;
    UI_element* hud = t.LoadMap();
    t.SpawnPlayer();
    EXPECT_TRUE(hud->PanelWeapon->activeSelf());
    t.health->CurrentHP = c.before;
    // Going from 100 down to the case's first value is itself a loss, so its flash must be gone
    // before the hit under test.
    t.StepSeconds(1.5f);  // any earlier flash has faded
    t.health->CurrentHP = c.after;
    t.Step();
    EXPECT_NEAR(hud->FlashAlpha(), c.flash, 1e-4) << c.before << " -> " << c.after;
    EXPECT_EQ(hud->TextPlayerHP->text, std::to_string(c.after));
    // Red begins strictly below 30, so the first case, landing on exactly 30, stays white.
    EXPECT_EQ(hud->TextPlayerHP->color, c.after < 30 ? engine::kColorRed : engine::kColorWhite);
    t.StepSeconds(1.1f);
    EXPECT_NEAR(hud->FlashAlpha(), 0, 1e-4);
  }
}

TEST(Hud, ARiseOf1500ShowsInYellowAndCountsUpFastThenInSteps) {
  InterfaceWorld t;
  UI_element* hud = t.LoadMap();
  int sounds = InterfaceSoundCount(t.world);
  PlayerPrefs::Of(t.world).SetInt(KeyPlayerMoney, 1500);
  std::vector<float> shown;
  float last = hud->PlayerMoneyTemp;
  std::vector<std::pair<float, float>> steps;  // (left before the frame, step taken)
  // The limit of 400 frames (8 s) turns a counter that never arrives into a failure below instead
  // of an endless loop.
  for (int i = 0; i < 400 && hud->PlayerMoneyTemp != 1500; ++i) {
    t.Step();
    if (i == 0) {
      EXPECT_EQ(hud->TextChangeMoneyPlayer->text, "+1500");
      EXPECT_EQ(hud->TextChangeMoneyPlayer->color, engine::kColorYellow);
      EXPECT_EQ(InterfaceSoundCount(t.world), sounds + 1);
      EXPECT_EQ(LastInterfaceSound(t.world), hud->AddMoney);
    }
    // The step is stored with the amount left before the frame, because that amount picks the
    // rate.
    steps.push_back({1500 - last, hud->PlayerMoneyTemp - last});
    EXPECT_LE(hud->PlayerMoneyTemp, 1500);
    last = hud->PlayerMoneyTemp;
  }
  ASSERT_EQ(hud->PlayerMoneyTemp, 1500);
  for (auto [left, step] : steps) {
    // Traced from 0: three frames of 200 reach 900, where 600 are left; 20 a frame then leaves 100
    // after 25 more frames, split at 500 left, where the step drops to 10; the last 100 go by 2 a
    // frame.
    float rate = left > 1000 ? 10000 : left >= 501 ? 1000 : left >= 101 ? 500 : 100;
    // The step is capped at what is left, so the last frame lands on the target instead of passing
    // it.
    EXPECT_NEAR(step, std::min(left, rate * InterfaceWorld::kDt), 0.05f) << "left " << left;
  }
  EXPECT_NEAR(steps.front().second, 200, 0.01f);  // 10000 per second
  EXPECT_EQ(hud->TextPlayerMoney->text, "1500");
  EXPECT_EQ(hud->TextChangeMoneyPlayer->text, "");  // arrived: the indicator is idle again
}

TEST(Hud, AFallShowsTheNegativeChangeInRed) {
  InterfaceWorld t;
  PlayerPrefs::Of(t.world).SetInt(KeyPlayerMoney, 100);
  UI_element* hud = t.LoadMap();
  PlayerPrefs::Of(t.world).SetInt(KeyPlayerMoney, -150);
  t.Step();
  // The indicator shows the whole difference, -150 - 100 = -250, not the new balance.
  EXPECT_EQ(hud->TextChangeMoneyPlayer->text, "-250");
  EXPECT_EQ(hud->TextChangeMoneyPlayer->color, engine::kColorRed);
  t.StepSeconds(3);
  EXPECT_EQ(hud->TextPlayerMoney->text, "-150");
}

// Dies, picks an option and runs the countdown to its end; returns the frames it took.
int DieAndRespawn(InterfaceWorld& t, const char* option) {
  // Needs LoadMap and SpawnPlayer first. Health 0 alone opens the panel on the next frame; the
  // countdown waits for a choice.
  t.health->CurrentHP = 0;
  t.Step();
  EXPECT_TRUE(t.hud->PanelPlayerRespawn->activeSelf());
  EXPECT_FALSE(t.hud->RespawnCountdownShown());
  t.StepSeconds(0.3f);  // the video requested at death has had time to load (or fail)
  EXPECT_TRUE(t.events().Press(option));
  int frames = 0;
  while (t.net->respawns == 0 && frames < 2000) {
    t.Step();
    ++frames;
    if (frames == 1) {
      EXPECT_TRUE(t.hud->RespawnCountdownShown());
      EXPECT_FALSE(t.world.Find("ButtonRespForAds"));  // both options hidden while counting
      EXPECT_FALSE(t.world.Find("ButtonRespForFree"));
    }
  }
  EXPECT_FALSE(t.hud->PanelPlayerRespawn->activeSelf());
  return frames;
}

TEST(Hud, FiveSecondRespawnWithAWatchedVideoCostsNothing) {
  InterfaceWorld t;
  PlayerPrefs::Of(t.world).SetInt(KeyPlayerMoney, 1000);
  t.LoadMap();
  t.SpawnPlayer();
  engine::Vec3 at = t.player->transform().position();
  int frames = DieAndRespawn(t, "ButtonRespForAds");
  // The video itself lasts 1 s by default, so a total of 5 s shows that the countdown runs on
  // during it.
  EXPECT_NEAR(frames * InterfaceWorld::kDt, 5, 0.05);
  // A watched video leaves 1 here, and a failed one leaves 2 in the next test; the charge and the
  // place of the respawn differ with it.
  EXPECT_EQ(t.hud->successfullyShowAds, 1);
  EXPECT_EQ(t.Money(), 1000);
  EXPECT_EQ(t.net->respawns, 1);
  engine::Vec3 now = t.player->transform().position();
  EXPECT_NEAR(now.x, at.x, 0.5f);
  EXPECT_NEAR(now.z, at.z, 0.5f);
}

TEST(Hud, FiveSecondRespawnWithAFailedVideoCosts250AndMovesToARespawnPoint) {
  InterfaceWorld t({.failLoads = true});
  PlayerPrefs::Of(t.world).SetInt(KeyPlayerMoney, 100);
  t.LoadMap();
  t.SpawnPlayer();
  DieAndRespawn(t, "ButtonRespForAds");
  EXPECT_EQ(t.hud->successfullyShowAds, 2);
  EXPECT_EQ(t.Money(), -150);  // may go below 0
  engine::Vec3 p = t.player->transform().position();
  // The two points stand at (30, 30) and (-30, 30) on the ground plane; either one is accepted.
  bool atA = std::fabs(p.x - 30) < 0.5f && std::fabs(p.z - 30) < 0.5f;
  bool atB = std::fabs(p.x + 30) < 0.5f && std::fabs(p.z - 30) < 0.5f;
  EXPECT_TRUE(atA || atB) << p.x << ", " << p.z;
}

TEST(Hud, ThirtySecondRespawnPaysAtItsStartAndAgainAtItsEndWithoutAVideo) {
  InterfaceWorld t;
  PlayerPrefs::Of(t.world).SetInt(KeyNoAds, 1);
  PlayerPrefs::Of(t.world).SetInt(KeyPlayerMoney, 1000);
  t.LoadMap();
  t.SpawnPlayer();
  t.health->CurrentHP = 0;
  t.Step();
  ASSERT_TRUE(t.events().Press("ButtonRespForFree"));
  t.Step();
  // The first 250 is taken in the frame after the press, long before the respawn.
  EXPECT_EQ(t.Money(), 750);
  // After one frame 29.98 s are left, and the text drops the fraction.
  EXPECT_EQ(t.hud->TextTimeResp->text, "29");
  int frames = 0;
  while (t.net->respawns == 0 && frames < 2000) {
    t.Step();
    ++frames;
  }
  // The extra 1 is the frame already stepped before the loop.
  EXPECT_NEAR((frames + 1) * InterfaceWorld::kDt, 30, 0.05);
  EXPECT_EQ(t.Money(), 750 + 1000 - 250);  // the gift of the 15th second came in meanwhile
  EXPECT_EQ(t.network->showing(), "");  // no ad call with ads off
}

TEST(Hud, WithAdsOffTheGiftPays1000At15And195Seconds) {
  InterfaceWorld t;
  PlayerPrefs::Of(t.world).SetInt(KeyNoAds, 1);
  engine::log::Capture log;
  UI_element* hud = t.LoadMap();
  t.StepUntil(14.9);
  EXPECT_EQ(t.Money(), 0);
  // The fill is measured against the full 180 s period even for the first gift: 0.1 s left gives
  // about 0.9994.
  EXPECT_NEAR(hud->TimeFreeMoney->fillAmount(), 1 - 0.1f / 180, 1e-3);
  t.StepUntil(15.1);
  EXPECT_EQ(t.Money(), 1000);
  EXPECT_FALSE(hud->ButtonTakeMoney->activeSelf());
  // The second gift is due 180 s after the first, 15 + 180 = 195; checking 0.1 s to each side pins
  // the moment.
  t.StepUntil(194.9);
  EXPECT_EQ(t.Money(), 1000);
  t.StepUntil(195.1);
  EXPECT_EQ(t.Money(), 2000);
  EXPECT_FALSE(log.Contains("RewardBasedVideo"));
  EXPECT_FALSE(t.ads->bannerView);
}

TEST(Hud, WithAdsOnTheGiftWaitsForTheVideo) {
  for (bool fail : {false, true}) {
    InterfaceWorld t({.failLoads = fail});
    UI_element* hud = t.LoadMap();
    // The timer ends at 15 s and a load takes 0.1 s, so by 15.2 s the video is ready or has
    // failed.
    t.StepUntil(15.2);
    if (fail) {
      EXPECT_EQ(t.Money(), 0);  // a failed video pays nothing and restarts the timer
      EXPECT_FALSE(hud->ButtonTakeMoney->activeSelf());
      // The timer is back at 180 and has lost at most 0.2 s since.
      EXPECT_GT(hud->timeAddFreeMoney, 179);
      continue;
    }
    ASSERT_TRUE(hud->ButtonTakeMoney->activeSelf());
    t.StepSeconds(1);
    EXPECT_EQ(t.Money(), 0);  // waiting for the player
    ASSERT_TRUE(t.events().Press("ButtonTakeMoney"));
    EXPECT_EQ(t.network->showing(), "video");
    // The video is shown for 1 s, so the reward has arrived by now.
    t.StepSeconds(1.2f);
    EXPECT_EQ(t.Money(), 1000);
    EXPECT_FALSE(hud->ButtonTakeMoney->activeSelf());
    // Unlike a respawn video, which leaves 1, the gift's video leaves this at 0.
    EXPECT_EQ(hud->successfullyShowAds, 0);
  }
}

TEST(Hud, ShopAndChatTogglesHideTheBannerWhileOpen) {
  InterfaceWorld t;
  UI_element* hud = t.LoadMap();
  t.ads->RequestBanner();
  // The banner needs its 0.1 s load before it can be visible.
  t.StepSeconds(0.2f);
  ASSERT_TRUE(t.ads->bannerView->visible());

  ASSERT_TRUE(t.events().Press("ButtonShop"));
  EXPECT_TRUE(hud->PanelShop->activeSelf());
  EXPECT_FALSE(hud->ButtonShop->activeSelf());
  EXPECT_FALSE(t.ads->bannerView->visible());
  ASSERT_TRUE(t.events().Press("ButtonCloseShop"));
  EXPECT_FALSE(hud->PanelShop->activeSelf());
  EXPECT_TRUE(hud->ButtonShop->activeSelf());
  EXPECT_TRUE(t.ads->bannerView->visible());

  // Thirty players in the game: the list shows the first 21.
  struct Thirty : PlayerRoster {
    std::vector<std::string> GetNamePlayers() override { return std::vector<std::string>(30, "Player"); }
  } roster;
  InterfaceLinks::Of(t.world).roster = &roster;
  ASSERT_TRUE(t.events().Press("ButtonChat"));
  EXPECT_TRUE(hud->PanelChat->activeSelf());
  EXPECT_FALSE(t.ads->bannerView->visible());
  EXPECT_EQ(hud->PanelPlayers->transform().childCount(), 21);
  t.Step();
  ASSERT_TRUE(t.events().Press("ButtonCloseChat"));
  ASSERT_TRUE(t.events().Press("ButtonChat"));  // reopening rebuilds, it does not add
  t.Step();
  // Rows added to the old ones would make 42.
  EXPECT_EQ(hud->PanelPlayers->transform().childCount(), 21);
}

TEST(Hud, KeyLTwiceReturnsTheCursorToItsFirstState) {
  InterfaceWorld t;
  t.LoadMap();
  // The test compares with the state found at the start, so it does not depend on whether the
  // cursor begins locked.
  bool first = t.world.input().cursorLocked();
  for (int i = 0; i < 2; ++i) {
    // Press and release fall in separate input frames, so the second pass is a new key press and
    // not a key still held.
    t.world.input().BeginFrame();
    t.world.input().Press("L");
    t.Step();
    t.world.input().BeginFrame();
    t.world.input().Release("L");
    t.Step();
    EXPECT_EQ(t.world.input().cursorLocked(), i == 0 ? !first : first);
  }
}

TEST(Hud, TheSkyFollowsThePlayerAndTheDumpShowsTheHud) {
  InterfaceWorld t;
  t.LoadMap();
  t.SpawnPlayer();
  t.player->transform().SetPosition(engine::Vec3(12, 0, -7));
  t.Step(2);
  // The sky is compared with where the player really is after the frames, since the person may
  // have moved from the position set. Only x and z follow; the height stays at the scene's 50.
  engine::Vec3 sky = t.world.Find("Skybox")->transform().position();
  engine::Vec3 p = t.player->transform().position();
  EXPECT_NEAR(sky.x, p.x, 1e-3);
  EXPECT_NEAR(sky.z, p.z, 1e-3);
  EXPECT_FLOAT_EQ(sky.y, 50);

  t.hud->Latency = 42;
  t.Step();
  nlohmann::json d = HudDump(t.world);
  EXPECT_EQ(d["healthText"], "100");
  EXPECT_EQ(d["latencyText"], "42");
  EXPECT_EQ(d["respawnPanel"], false);
  // The panel is shown because a local player was handed over; without one the first test finds it
  // hidden.
  EXPECT_EQ(d["panels"]["PanelWeapon"], true);
  EXPECT_EQ(d["hasLocalPlayer"], true);
  EXPECT_TRUE(MenuDump(t.world).empty());
}

}  // namespace
}  // namespace game::test
