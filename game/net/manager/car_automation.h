#pragma once
// Vehicle steps of the networked script action {"net": OP, ...} (docs/automation.md): make a car
// for the local player, damage a vehicle by name, send raw vehicle commands as a modified client
// would, and tip or reset the player's own car.
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace game {

class SyncCar;
class SyncPlayer;

// Runs `op` when it is a vehicle step: true when it was one (*ok tells whether it was carried out).
bool RunCarNetStep(engine::World& world, SyncPlayer* me, const std::string& op, const nlohmann::json& step, bool* ok);
// The newest vehicle this process drives, or null.
SyncCar* OwnCar(engine::World& world);

}  // namespace game
