#pragma once
// CameraViewVehicle: the in-car camera of a vehicle. While the local player drives that vehicle,
// its field of view widens with speed (up to +5 degrees at 100) and engine speed (up to +10
// degrees from 1000 to 8500 rpm) from 55, so it runs from 55 to 70, and it turns with a tenth of
// the steering-wheel angle under a 12-degree downward look. The vehicle switch enables and
// disables it with the view button.
//
// The vehicle tells it what it needs through VehicleCameraFeed, implemented by a component on the
// vehicle's root (its VehicleInfo and drivetrain side).
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace game {

class VehicleCameraFeed {
 public:
  virtual ~VehicleCameraFeed() = default;
  virtual bool UseVehiclePlayer() const = 0;  // the local player drives this vehicle
  virtual int SpeedCar() const = 0;           // the drivetrain's speed_car
  virtual float Rpm() const = 0;              // the drivetrain's rpm
  virtual float SteeringAngle() const = 0;    // VehicleInfo.angle, the steering wheel
};

class CameraViewVehicle : public engine::Component {
 public:
  engine::GameObject* cameraTR = nullptr;
  engine::Ref<engine::Camera> carCamera;
  engine::Ref<engine::Component> VehicleInfo_scr;  // implements VehicleCameraFeed
  engine::Ref<engine::Component> Drivetrain_scr;
  float speed = 0;
  float rpm = 0;
  float angle = 0;
  float fieldOfViewSpeed = 0;
  float fieldOfViewRpm = 0;
  float fieldOfViewStart = 55;

  // The field of view for a speed and an engine speed, from a starting value.
  static float FieldOfView(float start, float speed, float rpm);

  void Start() override;
  void Update() override;

 private:
  VehicleCameraFeed* Feed() const;
};

}  // namespace game
