#pragma once
// SyncCarMotion: hands the wheels of a car driven elsewhere (SkidWheel, game/vehicles) the motion
// the networked vehicle measures on this device, through VehicleMotionLink. It sits on the vehicle
// root beside SyncCar, whose fields carry the same names as the link's questions.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/vehicles/vehicle_links.h"

namespace game {

class SyncCar;

class SyncCarMotion : public engine::Component, public VehicleMotionLink {
 public:
  int32_t RotCar() const override;
  float SyncSpeedCar() const override;
  float speedVehicle() const override;
  int32_t DirMoveCar() const override;
  int32_t VehicleHP() const override;

  void Awake() override;

 private:
  engine::Ref<SyncCar> car_;
};

}  // namespace game
