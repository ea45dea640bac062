#include "game/foundation/player_prefs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/foundation/prefs_keys.h"
#include "game/foundation/weapon_code.h"

namespace {

using namespace game;
namespace fs = std::filesystem;

struct TempDir {
  fs::path path = fs::temp_directory_path() /
                  ("opencity-foundation-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDir() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

TEST(PlayerPrefs, FreshInstallReadsNothingBought) {
  TempDir dir;
  auto store = engine::PrefsStore::Open(dir.path);
  ScopedPlayerPrefs bind(*store);
  EXPECT_EQ(PlayerPrefs::GetInt(KeyPlayerMoney), 0);
  EXPECT_EQ(PlayerPrefs::GetInt(KeyWeaponsBought(1)), 0);
  EXPECT_EQ(PlayerPrefs::GetInt(KeyItemPurchased(1)), 0);
  EXPECT_EQ(PlayerPrefs::GetInt(KeyLanguage), 0);
  EXPECT_EQ(PlayerPrefs::GetInt(KeyShadow), 0);
  EXPECT_EQ(PlayerPrefs::GetString(KeyNamePlayer), "");
}

TEST(PlayerPrefs, EachWeaponReadsItsOwnStock) {
  auto store = engine::PrefsStore::OpenInMemory();
  ScopedPlayerPrefs bind(*store);
  PlayerPrefs::SetInt(KeyWeaponTotalRounds(WeaponCode(0, 2)), 80);  // Colt_1911
  EXPECT_EQ(PlayerPrefs::GetInt(KeyWeaponTotalRounds(WeaponCode(0, 1))), 0);  // Glock17
  EXPECT_EQ(PlayerPrefs::GetInt(KeyWeaponTotalRounds(WeaponCode(0, 2))), 80);
}

TEST(PlayerPrefs, CollectedMoneyBoxStaysCollectedAfterARestart) {
  TempDir dir;
  {
    auto store = engine::PrefsStore::Open(dir.path);
    ScopedPlayerPrefs bind(*store);
    PlayerPrefs::SetInt(KeyBoxMoney(7), 1);
    PlayerPrefs::SetString(KeyNamePlayer, "Red");
  }
  auto store = engine::PrefsStore::Open(dir.path);
  ScopedPlayerPrefs bind(*store);
  EXPECT_EQ(PlayerPrefs::GetInt(KeyBoxMoney(7)), 1);
  EXPECT_EQ(PlayerPrefs::GetInt(KeyBoxMoney(8)), 0);
  EXPECT_EQ(PlayerPrefs::GetString(KeyNamePlayer), "Red");
}

TEST(PlayerPrefs, ScopedBindingRestoresThePreviousStore) {
  auto outer = engine::PrefsStore::OpenInMemory();
  auto inner = engine::PrefsStore::OpenInMemory();
  ScopedPlayerPrefs a(*outer);
  PlayerPrefs::SetInt(KeyPlayerMoney, 1);
  {
    ScopedPlayerPrefs b(*inner);
    EXPECT_EQ(&PlayerPrefs::Store(), inner.get());
    PlayerPrefs::SetInt(KeyPlayerMoney, 2);
  }
  EXPECT_EQ(&PlayerPrefs::Store(), outer.get());
  EXPECT_EQ(PlayerPrefs::GetInt(KeyPlayerMoney), 1);
  EXPECT_EQ(inner->GetInt(KeyPlayerMoney), 2);
}

TEST(PlayerPrefs, UnboundCallsUseAMemoryStandInAndWarnOnce) {
  ASSERT_EQ(PlayerPrefs::Bound(), nullptr);
  engine::log::Capture log;
  PlayerPrefs::SetInt(KeyTempClose, 5);
  EXPECT_EQ(PlayerPrefs::GetInt(KeyTempClose), 5);
  EXPECT_FALSE(PlayerPrefs::Store().Persistent());
  PlayerPrefs::GetString(KeyNamePlayer);
  EXPECT_EQ(log.Count("no preferences store is bound"), 1);
}

}  // namespace
