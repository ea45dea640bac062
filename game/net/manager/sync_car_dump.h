#pragma once
// The dump section "vehicles": every vehicle entity this process holds (docs/automation.md).
#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace game {

class SyncCar;

// One vehicle's entry; DumpVehicles is the list of them in network-id order.
nlohmann::json DumpVehicle(const SyncCar& car);
nlohmann::json DumpVehicles(engine::World& world);

}  // namespace game
