#include "engine/vehicle/axles.h"

#include "engine/vehicle/wheel.h"

namespace engine {

Axles::Axles() {
  frontAxle.maxSteeringAngle = 35;
  frontAxle.brakeShare = 0.6f;
  rearAxle.powered = true;
  rearAxle.handbrake = true;
  rearAxle.brakeShare = 0.4f;
}

}  // namespace engine
