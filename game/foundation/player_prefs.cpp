/*
 * Gives each world one access point for saved preferences and passes reads and writes on to
 * whichever store is bound. With none bound, values go to a store in memory and do not outlast the
 * program.
 */
#include "game/foundation/player_prefs.h"

#include "engine/core/log.h"
#include "engine/core/service.h"
#include "engine/prefs/prefs_store.h"

namespace game {

PlayerPrefs::PlayerPrefs() = default;
PlayerPrefs::~PlayerPrefs() = default;

PlayerPrefs& PlayerPrefs::Of(engine::World& world) { return engine::ServiceOf<PlayerPrefs>(world); }

engine::PrefsStore& PlayerPrefs::Store() {
  if (bound_) return *bound_;
  if (!standIn_) {
    engine::log::Warning(
        "PlayerPrefs: no preferences store is bound; using one in memory (bind the store opened at "
        "program start with PlayerPrefs::Of(world).Bind)");
    standIn_ = engine::PrefsStore::OpenInMemory();
  }
  return *standIn_;
}

int32_t PlayerPrefs::GetInt(std::string_view key) { return Store().GetInt(key); }
void PlayerPrefs::SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }
std::string PlayerPrefs::GetString(std::string_view key) { return Store().GetString(key); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }

ScopedPlayerPrefs::ScopedPlayerPrefs(engine::World& world, engine::PrefsStore& store)
    : prefs_(PlayerPrefs::Of(world)), previous_(prefs_.Bound()) {
  prefs_.Bind(&store);
}
// Scopes must end in reverse order of creation, or an older store is put back too early.
ScopedPlayerPrefs::~ScopedPlayerPrefs() { prefs_.Bind(previous_); }

}  // namespace game
