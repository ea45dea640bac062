/*
 * Hands the public input fields to the caller unchanged; CarDynamics::BeforeStep does the
 * clamping, and the default gear of -1 asks for no change.
 */
#include "engine/vehicle/car_controller.h"

namespace engine {

void CarController::GetInput(float& throttleInput, float& brakeInput, float& steerInput,
                             float& handbrakeInput, float& clutchInput, bool& startEngineInput,
                             int& targetGear) {
  throttleInput = throttle;
  brakeInput = brake;
  steerInput = steering;
  handbrakeInput = handbrake;
  clutchInput = clutch;
  startEngineInput = startEngine;
  targetGear = gear;
}

}  // namespace engine
