/*
 * Writes saved keys from an automation script step and reads them back for a dump. The "prefs"
 * action and the "prefs" section both go through the PlayerPrefs of the world they are handed, so
 * a dump shows what a step stored.
 */
#include "game/boot/script_actions.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/foundation/player_prefs.h"

namespace game {

using nlohmann::json;

void InstallPrefsAutomation(engine::App& app) {
  app.script().RegisterAction("prefs", [](engine::World& world, const json& step) {
    const json& values = step["prefs"];
    if (!values.is_object()) return false;
    bool ok = true;
    for (auto it = values.begin(); it != values.end(); ++it) {
      const json& v = it.value();
      // The range is checked in 64 bits before the narrowing cast, so 2147483648 gets the warning
      // instead of wrapping to a negative number.
      if (v.is_number_integer() && v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
          v.get<int64_t>() <= std::numeric_limits<int32_t>::max()) {
        PlayerPrefs::Of(world).SetInt(it.key(), static_cast<int32_t>(v.get<int64_t>()));
      } else if (v.is_string()) {
        PlayerPrefs::Of(world).SetString(it.key(), v.get<std::string>());
      } else {
        // A refused value does not stop the loop: the remaining keys are still stored, but the
        // step as a whole reports failure.
        engine::log::Warning("script: saved key \"" + it.key() + "\" needs a 32-bit whole number or a text");
        ok = false;
      }
    }
    return ok;
  });
  app.dumper().AddSection("prefs", [](engine::World& world) {
    json out = json::object();
    for (const auto& e : PlayerPrefs::Of(world).Store().All()) {
      if (auto* i = std::get_if<int32_t>(&e.value)) {
        out[e.key] = *i;
      } else {
        out[e.key] = std::get<std::string>(e.value);
      }
    }
    return out;
  });
}

}  // namespace game
