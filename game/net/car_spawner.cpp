/*
 * Creates and removes player vehicles on the server. A request first has its model id turned into
 * a template path and checked, then the connection's older cars make room, and the new one is
 * spawned for that connection. Ownership is read from the SyncCar entities on each call, so there
 * is no list here to keep in step.
 */
#include "game/net/car_spawner.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/service.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"
#include "game/net/sync_car.h"

namespace game {

CarSpawner& CarSpawner::Of(engine::World& world) { return engine::ServiceOf<CarSpawner>(world); }

std::string CarSpawner::TemplatePath(int32_t idCar) {
  return std::string(kTemplateFolder) + "/Car_" + std::to_string(idCar);
}

std::vector<engine::GameObject*> CarSpawner::CarsOf(int connectionId) const {
  std::vector<SyncCar*> cars;
  for (SyncCar* c : world_->FindObjectsOfType<SyncCar>(true)) {
    // Cars already waiting to be destroyed are left out, so they do not use up the allowance.
    if (c->isServer() && c->connectionToClient() == connectionId && !c->gameObject()->destroyPending()) {
      cars.push_back(c);
    }
  }
  // Network ids stand in for age: the lowest comes first, and CreateCarFor relies on this to
  // remove from the front.
  std::sort(cars.begin(), cars.end(), [](SyncCar* a, SyncCar* b) { return a->netId() < b->netId(); });
  std::vector<engine::GameObject*> out;
  for (SyncCar* c : cars) out.push_back(c->gameObject());
  return out;
}

bool CarSpawner::RemoveCar(engine::GameObject* vehicle) {
  engine::net::NetSystem& net = engine::net::NetSystem::Of(*world_);
  if (!net.ServerActive()) {
    engine::log::Warning("[Server] function 'RemoveCar' called on client");
    return false;
  }
  SyncCar* car = vehicle ? vehicle->GetComponent<SyncCar>() : nullptr;
  if (!car || !car->isServer()) return false;
  // Off the seat first on every peer, so nobody goes down with the car.
  if (!car->SyncVehiclePlayer.value().empty()) car->CmdGetOffCar();
  net.Destroy(vehicle);
  return true;
}

engine::GameObject* CarSpawner::CreateCarFor(int connectionId, int32_t idCar, const engine::Vec3& beside) {
  engine::net::NetSystem& net = engine::net::NetSystem::Of(*world_);
  if (!net.ServerActive()) {
    engine::log::Warning("[Server] function 'CmdCreateCar' called on client");
    return nullptr;
  }
  const std::string path = TemplatePath(idCar);
  // Checked before anything is removed, so an unknown id costs the player no existing car.
  if (!world_->resources().HasTemplate(path) || !net.IsSpawnable(path)) {
    engine::log::Warning("CmdCreateCar: no vehicle model " + std::to_string(idCar) + " (\"" + path + "\"); dropped");
    return nullptr;
  }
  // The newest car counts as one: the oldest ones over the allowance go first.
  const int keep = std::max(0, maxCarsPerConnection - 1);
  std::vector<engine::GameObject*> cars = CarsOf(connectionId);
  // With an allowance of 3 and four cars held, keep is 2, so cars 0 and 1 go and two remain beside
  // the new one. The clamp on keep matters because a negative value would wrap in this unsigned
  // sum.
  for (size_t i = 0; i + keep < cars.size(); ++i) RemoveCar(cars[i]);
  return net.SpawnTemplate(path, beside + engine::Vec3(3, 0.2f, 0), engine::kIdentity, connectionId);
}

}  // namespace game
