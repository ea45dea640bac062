#pragma once
// CarDynamics: a car on Bullet's raycast vehicle. Needs a RigidBody on its object and Wheel
// components below it. Each physics step it asks the CarController for inputs (in both control
// modes: the game's controller answers "released" itself when the mode is Off), runs the
// Drivetrain, and hands drive, brake and steering to the wheels; after the step it writes wheel
// state, turns and spins the wheel objects and lays skid marks.
//
// A car standing with no throttle holds itself with a light parking brake, so a parked car does
// not creep. Removing or disabling this component leaves a plain rigid body; removing the
// Drivetrain leaves a car that rolls but has no engine; a Wheel disabled at run time drops out.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace engine {

class RigidBody;
class Wheel;
class SkidMarks;

enum class ControlMode : int { On = 0, Off = 1 };

class CarDynamics : public Component {
 public:
  CarDynamics();
  ~CarDynamics() override;

  ControlMode controlMode = ControlMode::Off;
  Ref<SkidMarks> skidmarks;       // the scene's mark drawer; found by type when left empty
  float maxBrakeForce = 14000.0f; // N, all wheels together
  float handbrakeForce = 8000.0f; // N, hand-brake wheels together
  float steerSpeed = 5.0f;        // steering input change per second
  float downforce = 0.0f;         // N per (m/s)^2
  Vec3 centerOfMass{0, 0.3f, 0};  // handed to the rigid body when the car is built

  // Last inputs as the controller gave them (after clamping).
  float throttleInput = 0, brakeInput = 0, steerInput = 0, handbrakeInput = 0, clutchInput = 0;
  bool startEngineInput = false;
  int targetGearInput = -1;

  float forwardSpeed() const { return forwardSpeed_; }  // m/s along the car's z
  const std::vector<Wheel*>& wheels() const { return wheels_; }
  bool built() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  struct Impl;
  void Build();
  void TearDown();
  void BeforeStep(float dt);
  void ReadWheels(float dt);
  bool WheelsChanged() const;

  std::unique_ptr<Impl> impl_;
  std::vector<Wheel*> wheels_;
  std::vector<Ref<Wheel>> wheelRefs_;
  float forwardSpeed_ = 0;
  float steer_ = 0;
};

}  // namespace engine
