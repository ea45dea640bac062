#pragma once
// The local player in the automation dump: section "player" (docs/automation.md). Null when no
// enabled PlayerController exists (menu scene, dedicated server, remote copies only).
#include <nlohmann/json.hpp>

namespace engine {
class App;
class World;
}  // namespace engine

namespace game {

class PlayerController;

nlohmann::json DumpPlayerController(const PlayerController& pc);
nlohmann::json DumpLocalPlayer(engine::World& world);
void InstallPlayerDump(engine::App& app);

}  // namespace game
