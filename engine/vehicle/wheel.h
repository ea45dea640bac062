#pragma once
// Wheel: one physics wheel of a car, on the wheel object (placed at the hub). CarDynamics reads
// its settings when it builds the car and writes its state each step. The wheel object turns
// with the steering (local yaw); its first child, the visual, spins and follows the suspension.
// Disabling the component takes the wheel out of the car at the next step.
#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class Wheel : public Component {
 public:
  // --- settings ---
  float radius = 0.34f;
  float suspensionTravel = 0.2f;  // rest length of the spring, m
  float suspensionRate = 35.0f;   // spring stiffness per kg of car
  float bumpDamping = 4.4f;       // compression
  float reboundDamping = 2.3f;    // relaxation
  float grip = 1.8f;              // friction: maximum side/drive force per unit of load

  // --- state, written by CarDynamics ---
  float steering = 0;        // -1..1, as steered (front wheels)
  float steerAngle = 0;      // degrees, positive to the right
  float angularVelocity = 0; // rad/s, forward positive
  float rpm = 0;
  float spin = 0;            // accumulated rotation, degrees
  float compression = 0;     // 0 fully extended .. 1 at the bump stop
  float skid = 0;            // 0 gripping .. 1 sliding
  bool onGround = false;
  Vec3 contactPoint{0};
  Vec3 contactNormal{0, 1, 0};
  int lastSkid = -1;         // last skid-mark section, -1 for none

  Vec3 restLocalPosition() const { return restLocal_; }

  void Awake() override;

 private:
  friend class CarDynamics;
  Vec3 restLocal_{0};       // hub in the car's frame, captured when the car is built
  Vec3 visualRest_{0};      // the first child's local position at rest
  bool captured_ = false;
};

}  // namespace engine
