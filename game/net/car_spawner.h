#pragma once
// CarSpawner: the server's making and removing of vehicles for players, one per world.
//
// Contract:
// - CreateCarFor builds "PrefCar/Car_<idCar>" only when that template exists and is spawnable
//   (anything else is dropped with one log line), places it beside the given point and spawns it
//   with client authority for the connection. A connection holds at most maxCarsPerConnection
//   live cars: making another first removes its oldest ones, quietly (RemoveCar).
// - RemoveCar takes a vehicle entity off the server and so off every peer, with no blast and no
//   damage: a seated driver is put back on foot first, on every peer.
// - The cars of a connection are found from the entities themselves (their owner), so nothing
//   per connection is kept here and nothing is left behind when a connection goes.
// - Server only: elsewhere the calls log a warning and do nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "engine/math/math.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

class CarSpawner : public engine::System {
 public:
  static constexpr const char* kTemplateFolder = "PrefCar";

  explicit CarSpawner(engine::World& world) : world_(&world) {}
  // The world's spawner, added on first use.
  static CarSpawner& Of(engine::World& world);

  int maxCarsPerConnection = 1;  // setting "server.carsPerConnection"

  static std::string TemplatePath(int32_t idCar);
  // The vehicle, or nullptr when the id names no vehicle template or no server runs.
  engine::GameObject* CreateCarFor(int connectionId, int32_t idCar, const engine::Vec3& beside);
  bool RemoveCar(engine::GameObject* vehicle);
  // The connection's live vehicles on the server, oldest first.
  std::vector<engine::GameObject*> CarsOf(int connectionId) const;

 private:
  engine::World* world_;
};

}  // namespace game
