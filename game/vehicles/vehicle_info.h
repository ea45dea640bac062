#pragma once
// VehicleInfo: a vehicle's descriptor on its root object: where the camera, the driver and the
// driver's hands go, the in-car camera, the steering wheel, and whether the local player drives it.
//
// Contract:
// - Start takes the front axle's left physics wheel (Wheel_scr) and, for a Car, the dynamics
//   component (CarDynamics_scr).
// - Each frame: on the first frame of UseVehiclePlayer the control mode goes On (cars only); while
//   it holds, `angle` moves toward the front-left wheel's steering x 60 by at most 5 degrees a
//   frame and the steering wheel's local rotation is (0, angle, 0). On the first frame without it
//   the mode goes Off. With the mode Off the vehicle input answers "all released", so a vehicle
//   left standing does not move by itself.
// - ChangeMaterils() (the networked vehicle calls it on a wreck) puts "Materials/CrashMetal" into the
//   material slot of every shape in carMesh.
// - The references are scene content set by the vehicle template; a missing one is skipped.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class CarDynamics;
class GameObject;
class ShapeVisual;
class Wheel;
}  // namespace engine

namespace game {

enum class TypeVehicle : int { Car = 0, Moto = 1 };

class VehicleInfo : public engine::Component {
 public:
  static constexpr float kSteeringWheelLock = 60;  // degrees at full steering
  static constexpr float kSteeringWheelStep = 5;   // degrees per frame

  TypeVehicle _TypeVehicle = TypeVehicle::Car;
  engine::Ref<engine::GameObject> PointCam;        // third-person camera anchor while driving
  engine::Ref<engine::GameObject> PointDriver;     // driver seat
  engine::Ref<engine::GameObject> SteeringWheel;   // turned about its local vertical
  engine::Ref<engine::GameObject> PointRigthHand;  // hand points on the steering wheel
  engine::Ref<engine::GameObject> PointLeftHand;
  engine::Ref<engine::GameObject> CameraCar;       // carries the in-car camera
  bool UseVehiclePlayer = false;                   // the local player drives this vehicle
  bool UseVehicleTemp = false;                     // the control mode follows the current state
  std::vector<engine::Ref<engine::ShapeVisual>> carMesh;  // body parts repainted on a wreck
  float angle = 0;                                 // steering-wheel angle, degrees
  engine::Ref<engine::CarDynamics> CarDynamics_scr;
  engine::Ref<engine::Wheel> Wheel_scr;            // front axle, left wheel

  // The burnt look of a wreck: every body part in carMesh takes "Materials/CrashMetal".
  void ChangeMaterils();

  void Start() override;
  void Update() override;
};

}  // namespace game
