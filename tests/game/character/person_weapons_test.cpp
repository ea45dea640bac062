// Weapon change, firing, damage and reloading of the person on foot.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/character/person_fixture.h"

namespace game::test {
namespace {

using engine::Vec3;

// slots and texts run side by side, one entry for each press, and must have the same length.
struct CycleCase {
  const char* name;
  std::vector<TestWeapon> carried;  // each carried with a stock of 35
  std::vector<int> slots;           // IDWeapon after each press of the weapon button
  std::vector<std::string> texts;   // rounds text after each press
};

class WeaponCycle : public ::testing::TestWithParam<CycleCase> {};

TEST_P(WeaponCycle, ButtonSteps) {
  const CycleCase& c = GetParam();
  PersonWorld w;
  for (const TestWeapon& s : c.carried) {
    w.RegisterWeapon(s);
    w.Carry(s.type, s.number, 35);
  }
  PlayerController* pc = w.SpawnPlayer();
  EXPECT_EQ(pc->IDWeapon, 0);
  EXPECT_EQ(pc->RoundsText(), "-/-");
  for (size_t i = 0; i < c.slots.size(); ++i) {
    // The flag stands for one press: the character acts on it in the next frame and clears it, so
    // every round of the loop is a single change.
    w.buttons->SelectWeapon = true;
    w.Step();
    SCOPED_TRACE("press " + std::to_string(i + 1));
    EXPECT_EQ(pc->IDWeapon, c.slots[i]);
    EXPECT_EQ(pc->RoundsText(), c.texts[i]);
    EXPECT_EQ(w.rounds->text, c.texts[i]);
    EXPECT_FALSE(w.buttons->SelectWeapon);
    // Holds for a press with nothing bought too, where the slot stays at 0 but the sound is still
    // played.
    EXPECT_EQ(pc->LastBodySound(), "Sound/Player/SndWeaponChange");
    EXPECT_EQ(pc->WeaponInstance() != nullptr, c.slots[i] > 0);
  }
}

// Types 0 and 2 fill slots 1 and 3, so the button skips the empty slot 2 and goes back to 0 after
// the last weapon. Coming round to slot 1 again shows 12/35 as before: taking a weapon in hand
// costs nothing from the stock.
INSTANTIATE_TEST_SUITE_P(
    Cases, WeaponCycle,
    ::testing::Values(
        CycleCase{"NothingBought", {}, {0, 0}, {"-/-", "-/-"}},
        CycleCase{"PistolAndShotgun",
                  {TestWeapon{0, 1, 20, 0.2f, 1.5f, 12}, TestWeapon{2, 1, 15, 0.8f, 2, 8, 0.05f, 8}},
                  {1, 3, 0, 1},
                  {"12/35", "8/35", "-/-", "12/35"}},
        CycleCase{"LauncherOnly", {TestWeapon{4, 2, 100, 1, 2, 1}}, {5, 0}, {"1/35", "-/-"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds the trigger until the magazine is empty (or 20 s pass) and returns the shots fired.
int EmptyMagazine(PersonWorld& w, int slot) {
  // Counts by the growth of the effects counter, so earlier shots do not matter. The slot is the
  // IDWeapon value and also the index of the magazine. The button is let go in the frame that
  // finds the magazine at zero, before another step runs.
  int before = w.net->effects;
  w.buttons->PunchKey = true;
  for (int i = 0; i < 1000 && w.pc->rounds_store_select_gun[static_cast<size_t>(slot)] > 0; ++i) w.Step();
  w.buttons->PunchKey = false;
  return w.net->effects - before;
}

// The rounds text before firing and after the reload, and the stock that must then be saved.
struct ReloadCase {
  const char* name;
  int stock, magazine;
  const char* first;
  const char* afterReload;
  int saved;
};

class Reload : public ::testing::TestWithParam<ReloadCase> {};

// With 35 in stock and a magazine of 12, a reload leaves 35 - 12 = 23. With a stock of 5 the
// magazine starts at 5, not 12, and the text reads 5/5, because loaded rounds are taken off the
// stock at the reload; after it 0 is left.
TEST_P(Reload, RefillsFromTheSavedStock) {
  const ReloadCase& c = GetParam();
  PersonWorld w;
  TestWeapon rifle{3, 1, 20, 0.1f, 1.5f, c.magazine};
  w.RegisterWeapon(rifle);
  w.Carry(3, 1, c.stock);
  w.SetCamera(Vec3(0.5f, 1.6f, -1), 0, 0);
  PlayerController* pc = w.SpawnPlayer();
  w.buttons->SelectWeapon = true;
  w.Step();
  ASSERT_EQ(pc->IDWeapon, 4);
  EXPECT_EQ(pc->RoundsText(), c.first);

  // Read before firing, because the magazine may start with less than its full size when the stock
  // is short.
  int loaded = pc->rounds_store_select_gun[4];
  EXPECT_EQ(EmptyMagazine(w, 4), loaded);
  EXPECT_TRUE(pc->ReloadNoticeShown());
  EXPECT_TRUE(w.reload->activeSelf());

  // The wait is time_reload plus one second and a small margin, 2.6 s here.
  w.StepSeconds(1 + rifle.time_reload + 0.1f);
  EXPECT_FALSE(pc->GunReload);
  EXPECT_FALSE(w.reload->activeSelf());
  EXPECT_EQ(pc->RoundsText(), c.afterReload);
  EXPECT_EQ(PlayerPrefs::Of(w.world).GetInt(KeyWeaponTotalRounds("31")), c.saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, Reload,
                         ::testing::Values(ReloadCase{"FullMagazine", 35, 12, "12/35", "12/23", 23},
                                           ReloadCase{"ShortStock", 5, 12, "5/5", "5/0", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no stock the magazine starts empty. Two seconds on the trigger must give the empty click,
// with no shot and no reload begun, as there is nothing to load.
TEST(Reload, EmptyStockOnlyClicks) {
  PersonWorld w;
  w.RegisterWeapon(TestWeapon{3, 1, 20, 0.1f, 1.5f, 12});
  w.Carry(3, 1, 0);
  w.SetCamera(Vec3(0.5f, 1.6f, -1), 0, 0);
  PlayerController* pc = w.SpawnPlayer();
  w.buttons->SelectWeapon = true;
  w.Step();
  EXPECT_EQ(pc->RoundsText(), "0/0");
  w.buttons->PunchKey = true;
  w.StepSeconds(2);
  EXPECT_EQ(w.net->effects, 0);
  EXPECT_FALSE(pc->GunReload);
  EXPECT_EQ(pc->LastWeaponSound(), "Sound/SndNoBullet");
}

// 30 percent either side of 20 is 14 to 26. The amount is rolled anew for each ray, which the
// spread between lo and hi confirms over 64 requests.
TEST(Fire, ShotgunRaysEachRequestDamageWithinThirtyPercent) {
  PersonWorld w(11);
  w.RegisterWeapon(TestWeapon{2, 1, 20, 0.8f, 2, 8, 0.05f, 8});
  w.Carry(2, 1, 40);
  // Centred on the camera's line of sight, which runs level along +z at x = 0.5 and y = 1.6, and
  // three units wide so that scattered rays still meet it.
  engine::GameObject* target = w.StaticBox("Player 7", Vec3(0.5f, 1.6f, 4), Vec3(3, 3, 0.2f));
  target->SetTag("Player");
  w.SetCamera(Vec3(0.5f, 1.6f, -1), 0, 0);
  PlayerController* pc = w.SpawnPlayer();
  w.buttons->SelectWeapon = true;
  w.Step();
  ASSERT_EQ(pc->IDWeapon, 3);

  int shots = EmptyMagazine(w, 3);
  ASSERT_EQ(shots, 8);
  ASSERT_EQ(w.net->playerShots.size(), 64u);  // 8 rays, every one on the target
  // Both start outside the expected range on the far side, so the first request replaces them.
  int lo = 100, hi = 0;
  for (const Request& r : w.net->playerShots) {
    EXPECT_EQ(r.target, "Player 7");
    EXPECT_GE(r.amount, 14);
    EXPECT_LE(r.amount, 26);
    lo = std::min(lo, r.amount);
    hi = std::max(hi, r.amount);
  }
  EXPECT_LE(lo, 16);  // the whole range is used, not one value
  EXPECT_GE(hi, 24);
}

// The torso carries the collider and the tag while the recorder sits on its parent, so the message
// must travel from the part that was hit up to the root. Damage of 30 gives 21 to 39 with the same
// 30 percent.
TEST(Fire, EnemyHitGoesToTheRootAsApplyDamage) {
  PersonWorld w;
  w.RegisterWeapon(TestWeapon{3, 1, 30, 0.1f, 1.5f, 5});
  w.Carry(3, 1, 10);
  engine::GameObject* enemy = w.world.CreateObject("Enemy");
  auto* recorder = enemy->AddComponent<DamageRecorder>();
  engine::GameObject* part = w.StaticBox("Torso", Vec3(0.5f, 1.6f, 5), Vec3(1, 2, 0.3f));
  part->transform().SetParent(&enemy->transform(), true);
  part->SetTag("Enemy");
  w.SetCamera(Vec3(0.5f, 1.6f, -1), 0, 0);
  PlayerController* pc = w.SpawnPlayer();
  w.buttons->SelectWeapon = true;
  w.Step();
  EmptyMagazine(w, 4);
  // One message for each round of the magazine; the 5 rounds left in stock are not fired, as the
  // trigger is released when the magazine is empty.
  ASSERT_EQ(recorder->received.size(), 5u);
  for (int d : recorder->received) {
    EXPECT_GE(d, 21);
    EXPECT_LE(d, 39);
  }
  EXPECT_TRUE(w.net->playerShots.empty());
  (void)pc;
}

// Stick and trigger are both held for 2 s. The stick wins: the weapon is not raised and the
// magazine stays at 12.
TEST(Fire, NeverWhileTheJoystickIsPushed) {
  PersonWorld w;
  w.RegisterWeapon(TestWeapon{0, 1, 20, 0.2f, 1.5f, 12});
  w.Carry(0, 1, 35);
  PlayerController* pc = w.SpawnPlayer();
  w.buttons->SelectWeapon = true;
  w.Step();
  w.moveStick->SetDeflection(engine::Vec2(0, 1));
  w.buttons->PunchKey = true;
  w.StepSeconds(2);
  EXPECT_EQ(w.net->effects, 0);
  EXPECT_FALSE(pc->TakesAim);
  EXPECT_EQ(pc->rounds_store_select_gun[1], 12);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// The target stands in the line of fire with the Player tag, so a ray cast by mistake would show
// up as a player shot.
TEST(Fire, LauncherSendsOneRocketAndNoRaysThenShowsTheRocketAgainAfterTheReload) {
  PersonWorld w;
  w.RegisterWeapon(TestWeapon{4, 1, 100, 1.0f, 2.0f, 1});
  w.Carry(4, 1, 3);
  engine::GameObject* target = w.StaticBox("Player 7", engine::Vec3(0.5f, 1.6f, 4), engine::Vec3(3, 3, 0.2f));
  target->SetTag("Player");
  w.SetCamera(engine::Vec3(0.5f, 1.6f, -1), 0, 0);
  PlayerController* pc = w.SpawnPlayer();
  w.buttons->SelectWeapon = true;
  w.Step();
  ASSERT_EQ(pc->IDWeapon, 5);
  // Taken from the weapon in hand before the shot. The same object is checked after the reload, so
  // it must be hidden and shown again, not replaced.
  engine::GameObject* rocket = pc->WeaponParameters_scr->RocketObj.Get();
  ASSERT_NE(rocket, nullptr);
  EXPECT_EQ(EmptyMagazine(w, 5), 1);
  EXPECT_EQ(w.net->rockets, 1);
  EXPECT_TRUE(w.net->playerShots.empty());
  EXPECT_FALSE(rocket->activeSelf());
  EXPECT_EQ(pc->AnimLastState(), "RifleShot");
  // One second, the reload time of 2 s and a small margin. The new rocket comes from the stock, so
  // 3 becomes 2 and the text reads 1/2.
  w.StepSeconds(3.1f);
  EXPECT_TRUE(rocket->activeSelf());
  EXPECT_EQ(pc->RoundsText(), "1/2");
}

}  // namespace
}  // namespace game::test
