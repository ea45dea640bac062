#pragma once
// VehicleInfoCameraFeed: what the in-car camera (CameraViewVehicle) reads of its vehicle, from the
// vehicle's descriptor and drivetrain on the same root. On an instance without a drivetrain (a
// car driven elsewhere) speed and engine speed read 0.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/character/camera_view_vehicle.h"

namespace engine {
class Drivetrain;
}

namespace game {

class VehicleInfo;

class VehicleInfoCameraFeed : public engine::Component, public VehicleCameraFeed {
 public:
  bool UseVehiclePlayer() const override;
  int SpeedCar() const override;
  float Rpm() const override;
  float SteeringAngle() const override;

  void Awake() override;

 private:
  engine::Ref<VehicleInfo> info_;
  engine::Ref<engine::Drivetrain> drivetrain_;
};

}  // namespace game
