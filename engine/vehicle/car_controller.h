#pragma once
// CarController: where a car's driver inputs come from. CarDynamics asks the controller on its
// object once per physics step, just before the step. The game's own controller overrides
// GetInput; the base answers its public fields, which scripts, AI drivers and tests set.
//
// Ranges: throttle, brake, hand brake and clutch 0..1 (clutch 1 = pedal down, engine disengaged);
// steering -1 (left) .. 1 (right); targetGear 0 reverse, 1 neutral, 2..7 forward, or -1 to keep
// the current gear. Out-of-range or NaN answers are clamped (NaN reads 0).
#include "engine/core/component.h"

namespace engine {

class CarController : public Component {
 public:
  virtual void GetInput(float& throttleInput, float& brakeInput, float& steerInput,
                        float& handbrakeInput, float& clutchInput, bool& startEngineInput,
                        int& targetGear);

  float throttle = 0;
  float brake = 0;
  float steering = 0;
  float handbrake = 0;
  float clutch = 0;
  bool startEngine = false;
  int gear = -1;
};

}  // namespace engine
