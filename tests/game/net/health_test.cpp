// Health is the server's: the registry finds it by entity name, TakeDamage and SetDefaults change
// it only where a server runs, and the values stay within 0 and the player's maximum.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/vehicle/drivetrain.h"
#include "tests/game/net/net_game_fixture.h"

namespace {

using game::GameManager;
using game::SyncPlayerHP;
using game::SyncVehicleHP;
using nettest::GameProcess;

// Checks who may change health and by how much, and how the registry ties entity names to health
// components. The fixture brings up an offline game with its local player, and the tests spawn
// further players or cars on the server, call the health methods directly or through requests, and
// read the values back. The last test uses no fixture: it builds a process with neither server nor
// client to show that the same calls then only warn.
struct OfflineHealth : ::testing::Test {
  GameProcess game;
  game::SyncPlayer* me = nullptr;
  SyncPlayerHP* hp = nullptr;
  void SetUp() override {
    engine::log::SetQuiet(true);
    ASSERT_TRUE(game.Offline());
    me = game.LocalPlayer();
    hp = me->gameObject()->GetComponent<SyncPlayerHP>();
  }
  void TearDown() override { engine::log::SetQuiet(false); }
};

TEST_F(OfflineHealth, TheHostRegistersItsPlayerOnceUnderItsEntityName) {
  const std::string name = "Player " + std::to_string(me->netId());
  EXPECT_EQ(me->gameObject()->name(), name);
  EXPECT_EQ(GameManager::Of(game.world).players().size(), 1u);  // server and client announcements: one entry
  EXPECT_EQ(GameManager::Of(game.world).GetPlayerHP(name), hp);
  EXPECT_EQ(hp->CurrentHP.value(), 100);  // SetDefaults ran on the server
}

TEST_F(OfflineHealth, AnUnknownNameFailsAndNoHealthChanges) {
  EXPECT_EQ(GameManager::Of(game.world).GetPlayerHP("Player 999"), nullptr);
  EXPECT_EQ(GameManager::Of(game.world).GetVehicleHP("Vehicle 999"), nullptr);
  // A second player sends the request, so both the sender's and the bystander's health can be
  // checked after the failed lookup.
  auto* other = game.SpawnOnServer<game::SyncPlayer>("Test/Player");
  other->CallCmdPlayerShot("Player 999", 50);
  EXPECT_EQ(hp->CurrentHP.value(), 100);
  EXPECT_EQ(other->CurrentHP(), 100);
  GameManager::Of(game.world).UnRegisterPlayer("Player 999");  // removing an absent name does nothing
  EXPECT_EQ(GameManager::Of(game.world).players().size(), 2u);
}

TEST_F(OfflineHealth, ARegisteredNameIsKeptAndTheObjectKeepsItsName) {
  auto* other = game.SpawnOnServer<SyncPlayerHP>("Test/Player");
  const std::string mine = me->gameObject()->name();
  const std::string theirs = other->gameObject()->name();
  // Tries to register a second component under a name already taken. The first entry must win, or
  // hits on the local player would land on the other one.
  GameManager::Of(game.world).RegiserPlayer(mine, other);
  EXPECT_EQ(GameManager::Of(game.world).GetPlayerHP(mine), hp);
  EXPECT_EQ(other->gameObject()->name(), theirs);
}

TEST_F(OfflineHealth, GetNamePlayersListsAnEmptyNameUntilItArrives) {
  // A player whose name has not arrived still takes a place in the list, as an empty string.
  EXPECT_EQ(GameManager::Of(game.world).GetNamePlayers(), std::vector<std::string>{""});
  me->SyncPlayerName = std::string("Vasya");
  EXPECT_EQ(GameManager::Of(game.world).GetNamePlayers(), std::vector<std::string>{"Vasya"});
}

TEST_F(OfflineHealth, ADestroyedPlayerLeavesTheRegistry) {
  auto* other = game.SpawnOnServer<SyncPlayerHP>("Test/Player");
  const std::string name = other->gameObject()->name();
  ASSERT_EQ(GameManager::Of(game.world).GetPlayerHP(name), other);
  game.net.Destroy(other->gameObject());
  // The registry is asked only after a frame has run, which gives the destruction time to take
  // effect.
  game.Frame();
  EXPECT_EQ(GameManager::Of(game.world).GetPlayerHP(name), nullptr);
}

struct TakeDamageCase {
  const char* what;
  int32_t maxHP, start, amount;
  bool fall;
  int32_t expected;
};

TEST_F(OfflineHealth, PlayerTakeDamageAppliesFallsAndMedicineOnlyAndClamps) {
  // Without the flag only an amount of exactly -100 applies. Healing stops at the maximum: 30 +
  // 100 = 130 is cut to 100 when the maximum is 100, but stands when it is 150. Taking INT32_MIN
  // from 30 would exceed 32 bits, so the result must be clamped to the maximum and not wrap to a
  // negative value.
  const TakeDamageCase cases[] = {
      {"applied hit", 100, 100, 30, true, 70},
      {"not applied without the flag", 100, 100, 30, false, 100},
      {"150 at 40 stops at 0", 100, 40, 150, true, 0},
      {"medicine at full stays full", 100, 100, -100, false, 100},
      {"medicine at 30 with max 100", 100, 30, -100, false, 100},
      {"medicine at 30 with max 130", 130, 30, -100, false, 130},
      {"medicine at 30 with max 150", 150, 30, -100, false, 130},
      {"other negative amounts need the flag", 100, 30, -50, false, 30},
      {"a hostile INT32_MIN does not wrap", 100, 30, INT32_MIN, true, 100},
      {"a hostile INT32_MAX does not wrap", 100, 30, INT32_MAX, true, 0},
  };
  for (const TakeDamageCase& c : cases) {
    // Maximum and health are both set afresh for each row, so no row depends on the one before.
    hp->MaxHP = c.maxHP;
    hp->CurrentHP = c.start;
    hp->TakeDamage(c.amount, c.fall);
    EXPECT_EQ(hp->CurrentHP.value(), c.expected) << c.what;
  }
}

TEST_F(OfflineHealth, VehicleHealthStartsAtItsArmourAndHasNoUpperClamp) {
  auto* car = game.SpawnOnServer<SyncVehicleHP>("Test/Car");
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->CurrentHP.value(), car->Armor);
  car->CurrentHP = 10;
  car->TakeDamage(99999);
  EXPECT_EQ(car->CurrentHP.value(), 0);
  car->CurrentHP = 100;
  car->TakeDamage(-50);
  EXPECT_EQ(car->CurrentHP.value(), 150);
  // The car has used its own Armor until now. With a drivetrain on the object SetDefaults takes
  // 450 from there, and once armorSource is set its 700 takes precedence over the drivetrain.
  auto* drivetrain = car->gameObject()->AddComponent<engine::Drivetrain>();
  drivetrain->Armor = 450;  // the model's armour
  car->SetDefaults();
  EXPECT_EQ(car->MaxHP, 450);
  EXPECT_EQ(car->CurrentHP.value(), 450);
  car->armorSource = [] { return 700; };
  car->SetDefaults();
  EXPECT_EQ(car->MaxHP, 700);
  EXPECT_EQ(car->CurrentHP.value(), 700);
}

TEST(HealthWithoutServer, ServerOnlyOperationsWarnAndChangeNothing) {
  GameProcess game;  // no server, no client
  engine::GameObject* o = game.world.CreateObject("Player 1");
  auto* hp = o->AddComponent<SyncPlayerHP>();
  auto* car = o->AddComponent<SyncVehicleHP>();
  engine::log::Capture log;
  game.Frame();  // Start: SetDefaults warns
  // The flag is set, so a missing flag cannot be why nothing changes; only the absent server can.
  hp->TakeDamage(-100, true);
  car->TakeDamage(5);
  // Health is still 0 because SetDefaults was refused as well and never filled it.
  EXPECT_EQ(hp->CurrentHP.value(), 0);
  EXPECT_EQ(car->CurrentHP.value(), 0);
  // Two for each method: the player's and the car's component on the same object each warn once.
  EXPECT_EQ(log.Count("[Server] function 'SetDefaults' called on client"), 2);
  EXPECT_EQ(log.Count("[Server] function 'TakeDamage' called on client"), 2);
}

}  // namespace
