#pragma once
// PlayerPrefs: how game code reaches the saved preferences. The program opens one
// engine::PrefsStore at start and binds it here; every component then calls the four static
// operations with the keys of game/foundation/prefs_keys.h.
//
// Contract:
// - The bound store is used as is: a set is saved and visible to the next get at once (see
//   engine/prefs/prefs_store.h). The caller owns the store and keeps it alive while bound.
// - Before anything is bound (a test that forgot, a tool), calls go to a process-wide in-memory
//   store, and the first such call logs a warning: nothing is saved, nothing crashes.
// - Tests bind their own store with ScopedPlayerPrefs, which restores the previous binding.
// - Main thread only, like the store.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class PrefsStore;
}

namespace game {

class PlayerPrefs {
 public:
  static int32_t GetInt(std::string_view key);
  static void SetInt(std::string_view key, int32_t value);
  static std::string GetString(std::string_view key);
  static void SetString(std::string_view key, std::string_view value);

  // nullptr unbinds (calls go to the in-memory stand-in again).
  static void Bind(engine::PrefsStore* store);
  static engine::PrefsStore* Bound();
  // The store calls go to: the bound one or the stand-in.
  static engine::PrefsStore& Store();
};

class ScopedPlayerPrefs {
 public:
  explicit ScopedPlayerPrefs(engine::PrefsStore& store);
  ~ScopedPlayerPrefs();
  ScopedPlayerPrefs(const ScopedPlayerPrefs&) = delete;
  ScopedPlayerPrefs& operator=(const ScopedPlayerPrefs&) = delete;

 private:
  engine::PrefsStore* previous_;
};

}  // namespace game
