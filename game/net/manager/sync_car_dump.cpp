/*
 * Builds a JSON picture of the vehicles for the dump, without changing them. DumpVehicles collects
 * the SyncCar instances, puts them in a stable order and hands each one that is not about to be
 * destroyed to DumpVehicle. That function combines the car's own fields and synchronised values
 * with what it finds in the components beside it. Every key is written whatever the car's role, so
 * a missing part shows as null, -1, zero, false or an empty string, not as an absent key.
 */
#include "game/net/manager/sync_car_dump.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/net_identity.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "engine/audio/audio_source.h"
#include "engine/visual/particle_effect.h"
#include "engine/visual/shape_visual.h"
#include "game/net/sync_car.h"
#include "game/net/sync_car_damage.h"
#include "game/vehicles/vehicle_info.h"
#include "game/net/sync_vehicle_hp.h"

namespace game {

using nlohmann::json;

namespace {
json Vec(const engine::Vec3& v) { return json::array({v.x, v.y, v.z}); }
}  // namespace

json DumpVehicle(const SyncCar& car) {
  const engine::GameObject* o = car.gameObject();
  const engine::Transform& t = car.transform();
  json j;
  j["entity"] = o->name();
  j["netId"] = car.netId();
  const auto* identity = o->GetComponent<engine::net::NetworkIdentity>();
  j["template"] = identity ? identity->assetPath : std::string();
  j["position"] = Vec(t.position());
  const engine::Quat r = t.rotation();
  j["rotation"] = json::array({r.x, r.y, r.z, r.w});
  j["euler"] = Vec(t.eulerAngles());
  j["up"] = Vec(t.up());  // y near 1 on its wheels, near -1 on its roof
  j["speedVehicle"] = car.speedVehicle;
  j["speed"] = car.speed;
  j["direction"] = car.DirMoveCar;
  j["turn"] = car.RotCar;
  // The synchronised position, while "position" is where this instance holds the car now; the two
  // can differ while a follower catches up.
  j["syncPos"] = Vec(car.SyncPosCar.value());
  j["syncSpeed"] = car.SyncSpeedCar.value();
  const std::string& driverName = car.SyncVehiclePlayer.value();
  j["driver"] = driverName.empty() ? json(nullptr) : json(driverName);
  // "driver" is the synchronised name and "seated" this instance's own reference, so they can
  // disagree while a seating is under way. "seatedHere" also requires the person to be a direct
  // child of the car.
  const engine::GameObject* seated = car.driver.Get();
  j["seated"] = seated ? json(seated->name()) : json(nullptr);
  j["seatedHere"] = seated && seated->transform().parent() == &t;
  const SyncVehicleHP* hp = car._SyncVehicleHP.Get();
  // -1 marks a car without SyncVehicleHP, which keeps it apart from a car whose health is 0.
  j["health"] = hp ? hp->CurrentHP.value() : -1;
  j["armor"] = hp ? hp->ArmorValue() : -1;
  j["maxHP"] = hp ? hp->MaxHP : -1;
  // SetUpNotDriven destroys CarDynamics and Drivetrain, so on a following instance the mode, gear,
  // shifter and speed_car entries are null after set-up.
  const auto* dynamics = o->GetComponent<engine::CarDynamics>();
  j["ControlMode"] = dynamics ? json(dynamics->controlMode == engine::ControlMode::On ? "On" : "Off") : json(nullptr);
  const auto* drive = o->GetComponent<engine::Drivetrain>();
  j["gear"] = drive ? json(drive->gear) : json(nullptr);
  j["shifter"] = drive ? json(drive->shifter ? "manual" : "automatic") : json(nullptr);
  j["speed_car"] = drive ? json(drive->speed_car) : json(nullptr);
  j["driven"] = car.AuthorityObj;
  j["setUp"] = car.SetUpDone();
  j["destroyed"] = car.VehicleDestroyed;
  int wheels = 0;
  if (const engine::GameObject* w = car.Wheels.Get()) wheels = static_cast<int>(w->transform().childCount());
  j["wheelsAttached"] = wheels;
  const engine::ParticleEffect* smoke = car.SmokeBlack.Get();
  j["smoke"] = smoke && smoke->isPlaying();
  // The body's look: a wreck's parts carry "Materials/CrashMetal".
  const VehicleInfo* info = car.VehicleInfo_scr.Get();
  // The first mesh stands for the whole body; an empty list or a cleared reference gives null.
  const engine::ShapeVisual* body = info && !info->carMesh.empty() ? info->carMesh.front().Get() : nullptr;
  j["material"] = body && body->material ? json(body->material->name) : json(nullptr);
  const auto* damage = o->GetComponent<SyncCarDamage>();
  j["removal"] = damage && damage->removalStarted();
  // The sounds of a car another device drives: its own engine source, and the two wheels whose
  // skids it plays; null where there are none (the driven car, a dedicated server).
  const engine::AudioSource* engineSource = damage ? damage->ThrottleSource.Get() : nullptr;
  j["engineSound"] = engineSource ? json{{"volume", engineSource->volume}, {"pitch", engineSource->pitch},
                                         {"playing", engineSource->isPlaying()}}
                                  : json(nullptr);
  j["skidWheels"] = damage ? (damage->_skidWheelFront ? 1 : 0) + (damage->_skidWheelBack ? 1 : 0) : 0;
  // A driven car follows nothing, so it has no mode. hasAuthority() covers the time before set-up,
  // when AuthorityObj is still false.
  j["mode"] = car.AuthorityObj || car.hasAuthority() ? json(nullptr) : json(car.TransformServer ? "snap" : "smooth");
  j["queue"] = car.syncPosList.size();
  j["layer"] = o->layer();
  return j;
}

json DumpVehicles(engine::World& world) {
  std::vector<SyncCar*> cars = world.FindObjectsOfType<SyncCar>(true);
  // Sorting by network id keeps the order independent of how the world stores its objects, so
  // dumps can be compared entry by entry.
  std::sort(cars.begin(), cars.end(), [](SyncCar* a, SyncCar* b) { return a->netId() < b->netId(); });
  json out = json::array();
  for (SyncCar* c : cars) {
    if (!c->gameObject()->destroyPending()) out.push_back(DumpVehicle(*c));
  }
  return out;
}

}  // namespace game
