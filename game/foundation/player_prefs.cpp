#include "game/foundation/player_prefs.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"

namespace game {
namespace {

engine::PrefsStore* g_bound = nullptr;

engine::PrefsStore& StandIn() {
  static std::unique_ptr<engine::PrefsStore> store = [] {
    engine::log::Warning(
        "PlayerPrefs: no preferences store is bound; using one in memory (bind the store opened at "
        "program start with PlayerPrefs::Bind)");
    return engine::PrefsStore::OpenInMemory();
  }();
  return *store;
}

}  // namespace

engine::PrefsStore& PlayerPrefs::Store() { return g_bound ? *g_bound : StandIn(); }
void PlayerPrefs::Bind(engine::PrefsStore* store) { g_bound = store; }
engine::PrefsStore* PlayerPrefs::Bound() { return g_bound; }

int32_t PlayerPrefs::GetInt(std::string_view key) { return Store().GetInt(key); }
void PlayerPrefs::SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }
std::string PlayerPrefs::GetString(std::string_view key) { return Store().GetString(key); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }

ScopedPlayerPrefs::ScopedPlayerPrefs(engine::PrefsStore& store) : previous_(PlayerPrefs::Bound()) {
  PlayerPrefs::Bind(&store);
}
ScopedPlayerPrefs::~ScopedPlayerPrefs() { PlayerPrefs::Bind(previous_); }

}  // namespace game
