// The weapon record's saved stock: which key it uses and when it reads and writes it.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs_store.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/weapon_parameters.h"

namespace {

using game::WeaponParameters;

// Fixture with an in-memory store bound to the world. The binding comes last because it refers to
// the two members above it.
struct WeaponRecord : ::testing::Test {
  std::unique_ptr<engine::PrefsStore> store = engine::PrefsStore::OpenInMemory();
  engine::World world;
  game::ScopedPlayerPrefs bind{world, *store};

  // Adds a bare record and sets its weapon directly, without a template. The world owns the
  // object; tests use the returned pointer while the world lives.
  WeaponParameters* Make(int type, int number) {
    engine::GameObject* o = world.CreateObject("weapon");
    auto* w = o->AddComponent<WeaponParameters>();
    w->SetWeapon(type, number);
    return w;
  }
};

struct KeyCase {
  int type, number;
  const char* key;
};

TEST_F(WeaponRecord, KeyIsTypeDigitThenNumberOfTheRecordsOwnType) {
  const KeyCase cases[] = {
      {0, 1, "weapon_total_rounds_01"},  // Glock17
      {0, 2, "weapon_total_rounds_02"},  // Colt_1911
      {2, 3, "weapon_total_rounds_23"},  // ZX76Shotgun
      {3, 6, "weapon_total_rounds_36"},  // G36k
      {4, 2, "weapon_total_rounds_42"},  // AT4
      {4, 0, "weapon_total_rounds_40"},  // a launcher record left at None
  };
  for (const KeyCase& c : cases) {
    WeaponParameters* w = Make(c.type, c.number);
    EXPECT_EQ(w->RoundsKey(), c.key) << c.type << "/" << c.number;
  }
}

TEST_F(WeaponRecord, NumberFieldsOfOtherTypesAreIgnored) {
  WeaponParameters* w = Make(4, 0);
  // The record is type 4, so the pistol and machine gun fields must not influence its key.
  w->PistoleWeapon = game::WeaponPistol::DesertEagle;  // stray values in the other four fields
  w->MachineGunWeapon = game::WeaponMachineGun::HMG;
  store->SetInt("weapon_total_rounds_40", 3);
  // A decoy: 04 is the same pair with the digits swapped, so reading 99 would reveal a key built
  // in the wrong order.
  store->SetInt("weapon_total_rounds_04", 99);
  w->WriteReadRound(false);
  EXPECT_EQ(w->rounds_total, 3);
}

TEST_F(WeaponRecord, GlockReadsItsOwnStockWhileTheColtHolds80) {
  store->SetInt("weapon_total_rounds_02", 80);
  WeaponParameters* glock = Make(0, 1);
  // A stale value that the read has to overwrite: with no saved entry, the stock becomes 0 instead
  // of staying 55.
  glock->rounds_total = 55;
  glock->WriteReadRound(false);
  EXPECT_EQ(glock->rounds_total, 0);  // never stocked reads 0
  store->SetInt("weapon_total_rounds_01", 12);
  glock->WriteReadRound(false);
  EXPECT_EQ(glock->rounds_total, 12);
  EXPECT_EQ(store->GetInt("weapon_total_rounds_02"), 80);
}

TEST_F(WeaponRecord, WriteStoresOnlyTheStockUnderItsKey) {
  WeaponParameters* w = Make(1, 3);  // MP5
  w->rounds_total = 23;
  // True writes rounds_total to the store and false reads it back.
  w->WriteReadRound(true);
  EXPECT_EQ(store->GetInt("weapon_total_rounds_13"), 23);
  // Exactly one key may exist afterwards, so saving the stock mustn't store other fields of the
  // record.
  EXPECT_EQ(store->All().size(), 1u);
}

TEST_F(WeaponRecord, AFreshInstanceShowsTheSavedStockAndDoesNotWriteIt) {
  store->SetInt("weapon_total_rounds_36", 35);
  world.resources().RegisterTemplate("PrefWeapons/weapon_3_6", [](engine::World& w) {
    engine::GameObject* o = w.CreateObject("weapon_3_6");
    // Type and number are set inside the builder, so they are in place when the new copy looks up
    // its key.
    o->AddComponent<WeaponParameters>()->SetWeapon(3, 6);
    return o;
  });
  engine::GameObject* copy = world.Instantiate("PrefWeapons/weapon_3_6");
  ASSERT_NE(copy, nullptr);
  // No test code calls WriteReadRound here, so the stock must have been loaded as part of
  // instantiation.
  EXPECT_EQ(copy->GetComponent<WeaponParameters>()->rounds_total, 35);
  // A second copy (another player's hand) reads the same stock; nothing was written.
  engine::GameObject* other = world.Instantiate("PrefWeapons/weapon_3_6");
  EXPECT_EQ(other->GetComponent<WeaponParameters>()->rounds_total, 35);
  // Still the one key set at the start: building two copies created no further entries.
  EXPECT_EQ(store->All().size(), 1u);
}

}  // namespace
