/*
 * Registers a dumper section that reads the counters of each DamageDummy found in the world and
 * changes nothing.
 */
#include "game/content/content_dump.h"

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/content/damage_dummy.h"

namespace game {

namespace {

nlohmann::json DumpTargets(engine::World& world) {
  // Starts as an array, so a world without targets dumps [] rather than null.
  nlohmann::json out = nlohmann::json::array();
  for (DamageDummy* d : world.FindObjectsOfType<DamageDummy>()) {
    out.push_back({{"name", d->gameObject()->name()},
                   {"health", d->health},
                   {"hits", d->hitsTaken},
                   {"damage", d->damageTaken}});
  }
  return out;
}

}  // namespace

void InstallContentDump(engine::App& app) { app.dumper().AddSection("targets", DumpTargets); }

}  // namespace game
