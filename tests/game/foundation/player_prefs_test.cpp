/*
 * Exercises the saved preferences that game code reaches through a world. A test opens a store, on
 * disk or in memory, binds it to a world for a scope, and then reads and writes through
 * PlayerPrefs::Of. The tests cover defaults, survival across reopening, nested bindings, separate
 * worlds and calls made with nothing bound. The binding refers to both the world and the store, so
 * it is declared after them.
 */
#include "game/foundation/player_prefs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs_store.h"
#include "game/foundation/prefs_keys.h"
#include "game/foundation/weapon_code.h"

namespace {

using namespace game;
namespace fs = std::filesystem;

// A directory of its own for one test: the process id and test name keep parallel runs apart.
struct TempDir {
  fs::path path = fs::temp_directory_path() /
                  ("opencity-foundation-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDir() {
    // Clears leftovers from a crashed run that had the same process id, so the test starts empty.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    // The error_code overload reports failure without throwing, which matters because an exception
    // leaving a destructor ends the program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

TEST(PlayerPrefs, FreshInstallReadsNothingBought) {
  engine::World world;
  // Declared before the store, so the store is destroyed before its directory is removed.
  TempDir dir;
  auto store = engine::PrefsStore::Open(dir.path);
  ScopedPlayerPrefs bind(world, *store);
  EXPECT_EQ(PlayerPrefs::Of(world).GetInt(KeyPlayerMoney), 0);
  EXPECT_EQ(PlayerPrefs::Of(world).GetInt(KeyWeaponsBought(1)), 0);
  EXPECT_EQ(PlayerPrefs::Of(world).GetInt(KeyItemPurchased(1)), 0);
  EXPECT_EQ(PlayerPrefs::Of(world).GetInt(KeyLanguage), 0);
  EXPECT_EQ(PlayerPrefs::Of(world).GetInt(KeyShadow), 0);
  EXPECT_EQ(PlayerPrefs::Of(world).GetString(KeyNamePlayer), "");
}

TEST(PlayerPrefs, EachWeaponReadsItsOwnStock) {
  engine::World world;
  auto store = engine::PrefsStore::OpenInMemory();
  ScopedPlayerPrefs bind(world, *store);
  PlayerPrefs::Of(world).SetInt(KeyWeaponTotalRounds(WeaponCode(0, 2)), 80);  // Colt_1911
  EXPECT_EQ(PlayerPrefs::Of(world).GetInt(KeyWeaponTotalRounds(WeaponCode(0, 1))), 0);  // Glock17
  EXPECT_EQ(PlayerPrefs::Of(world).GetInt(KeyWeaponTotalRounds(WeaponCode(0, 2))), 80);
}

TEST(PlayerPrefs, CollectedMoneyBoxStaysCollectedAfterARestart) {
  engine::World world;
  TempDir dir;
  {
    auto store = engine::PrefsStore::Open(dir.path);
    ScopedPlayerPrefs bind(world, *store);
    PlayerPrefs::Of(world).SetInt(KeyBoxMoney(7), 1);
    PlayerPrefs::Of(world).SetString(KeyNamePlayer, "Red");
  }
  // The first binding and store are gone by now, so the values read below must come from the
  // directory, not from memory.
  auto store = engine::PrefsStore::Open(dir.path);
  ScopedPlayerPrefs bind(world, *store);
  EXPECT_EQ(PlayerPrefs::Of(world).GetInt(KeyBoxMoney(7)), 1);
  EXPECT_EQ(PlayerPrefs::Of(world).GetInt(KeyBoxMoney(8)), 0);
  EXPECT_EQ(PlayerPrefs::Of(world).GetString(KeyNamePlayer), "Red");
}

TEST(PlayerPrefs, ScopedBindingRestoresThePreviousStore) {
  engine::World world;
  auto outer = engine::PrefsStore::OpenInMemory();
  auto inner = engine::PrefsStore::OpenInMemory();
  ScopedPlayerPrefs a(world, *outer);
  PlayerPrefs::Of(world).SetInt(KeyPlayerMoney, 1);
  {
    ScopedPlayerPrefs b(world, *inner);
    // Compares addresses, to show that the binding itself switched and not merely the values.
    EXPECT_EQ(&PlayerPrefs::Of(world).Store(), inner.get());
    PlayerPrefs::Of(world).SetInt(KeyPlayerMoney, 2);
  }
  EXPECT_EQ(&PlayerPrefs::Of(world).Store(), outer.get());
  EXPECT_EQ(PlayerPrefs::Of(world).GetInt(KeyPlayerMoney), 1);
  // The write made inside the inner scope stays in the inner store and doesn't leak into the outer
  // one, which still holds 1.
  EXPECT_EQ(inner->GetInt(KeyPlayerMoney), 2);
}

TEST(PlayerPrefs, UnboundCallsUseAMemoryStandInAndWarnOnce) {
  engine::World world;
  ASSERT_EQ(PlayerPrefs::Of(world).Bound(), nullptr);
  // Capturing starts before the first unbound access, so the single warning is counted. The four
  // accesses that follow must add up to exactly one message.
  engine::log::Capture log;
  PlayerPrefs::Of(world).SetInt(KeyTempClose, 5);
  EXPECT_EQ(PlayerPrefs::Of(world).GetInt(KeyTempClose), 5);
  EXPECT_FALSE(PlayerPrefs::Of(world).Store().Persistent());
  PlayerPrefs::Of(world).GetString(KeyNamePlayer);
  EXPECT_EQ(log.Count("no preferences store is bound"), 1);
}

TEST(PlayerPrefs, TwoWorldsKeepTheirOwnBinding) {
  auto red = engine::PrefsStore::OpenInMemory();
  auto blue = engine::PrefsStore::OpenInMemory();
  engine::World a, b;
  ScopedPlayerPrefs bindA(a, *red);
  ScopedPlayerPrefs bindB(b, *blue);
  PlayerPrefs::Of(a).SetString(KeyNamePlayer, "Red");
  PlayerPrefs::Of(b).SetString(KeyNamePlayer, "Blue");
  EXPECT_EQ(PlayerPrefs::Of(a).GetString(KeyNamePlayer), "Red");
  EXPECT_EQ(PlayerPrefs::Of(b).GetString(KeyNamePlayer), "Blue");
  // Reads the store directly, past the binding, to show that the write for world a landed in its
  // own store.
  EXPECT_EQ(red->GetString(KeyNamePlayer), "Red");
}

}  // namespace
