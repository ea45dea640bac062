#pragma once
// Axles: which wheel is where and what each axle does. Without wheels named here (or without the
// component) CarDynamics sorts the car's Wheel components itself: in front of the car's origin
// front, else rear; left of it left. Front steers, rear drives and takes the hand brake.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

class Wheel;

struct Axle {
  Ref<Wheel> leftWheel;
  Ref<Wheel> rightWheel;
  float maxSteeringAngle = 0;  // degrees at full lock
  bool powered = false;
  bool handbrake = false;
  float brakeShare = 0.5f;     // share of the brake force on this axle
};

class Axles : public Component {
 public:
  Axles();
  Axle frontAxle;
  Axle rearAxle;

  bool assigned() const;
  // Fills empty axles from the Wheel components under this object, by where they sit. Done at
  // Awake, so other components can read the front-left wheel from their Start on.
  void AssignWheels();

  void Awake() override { AssignWheels(); }
};

}  // namespace engine
