#pragma once
// PlayerPrefs: how game code reaches the saved preferences of its world. The program opens one
// engine::PrefsStore at start and binds it to its world; every component then calls
// PlayerPrefs::Of(world()) with the keys of game/foundation/prefs_keys.h.
//
// Contract:
// - The bound store is used as is: a set is saved and visible to the next get at once (see
//   engine/prefs/prefs_store.h). The caller owns the store and keeps it alive while bound.
// - Before anything is bound (a test that forgot, a tool), calls go to an in-memory store of that
//   world, and the first such call logs a warning: nothing is saved, nothing crashes.
// - Each world has its own binding: two worlds in one process never share saved keys unless they
//   are bound to the same store.
// - Tests bind their own store with ScopedPlayerPrefs, which restores the previous binding.
// - Main thread only, like the store.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/system.h"

namespace engine {
class PrefsStore;
}

namespace game {

class PlayerPrefs : public engine::System {
 public:
  PlayerPrefs();
  ~PlayerPrefs() override;
  static PlayerPrefs& Of(engine::World& world);

  int32_t GetInt(std::string_view key);
  void SetInt(std::string_view key, int32_t value);
  std::string GetString(std::string_view key);
  void SetString(std::string_view key, std::string_view value);

  // nullptr unbinds (calls go to the in-memory stand-in again).
  void Bind(engine::PrefsStore* store) { bound_ = store; }
  engine::PrefsStore* Bound() const { return bound_; }
  // The store calls go to: the bound one or the stand-in.
  engine::PrefsStore& Store();

 private:
  engine::PrefsStore* bound_ = nullptr;
  std::unique_ptr<engine::PrefsStore> standIn_;
};

class ScopedPlayerPrefs {
 public:
  ScopedPlayerPrefs(engine::World& world, engine::PrefsStore& store);
  ~ScopedPlayerPrefs();
  ScopedPlayerPrefs(const ScopedPlayerPrefs&) = delete;
  ScopedPlayerPrefs& operator=(const ScopedPlayerPrefs&) = delete;

 private:
  PlayerPrefs& prefs_;
  engine::PrefsStore* previous_;
};

}  // namespace game
