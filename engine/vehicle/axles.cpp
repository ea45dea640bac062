/*
 * Gives the two axles their default roles and sorts wheels into four slots by their position in
 * the car's frame.
 */
#include "engine/vehicle/axles.h"

#include "engine/core/game_object.h"
#include "engine/physics/scene_pose.h"
#include "engine/vehicle/wheel.h"

namespace engine {

Axles::Axles() {
  frontAxle.maxSteeringAngle = 35;
  frontAxle.brakeShare = 0.6f;
  rearAxle.powered = true;
  rearAxle.handbrake = true;
  rearAxle.brakeShare = 0.4f;
}

bool Axles::assigned() const {
  return frontAxle.leftWheel || frontAxle.rightWheel || rearAxle.leftWheel || rearAxle.rightWheel;
}

void Axles::AssignWheels() {
  // One slot already set stops the whole fill, so a hand-made layout stays as it is.
  if (assigned()) return;
  for (Wheel* w : gameObject()->GetComponentsInChildren<Wheel>()) {
    Vec3 local = physics::RelativePose(transform(), w->transform()).position;
    Axle& a = local.z > 0 ? frontAxle : rearAxle;
    Ref<Wheel>& slot = local.x < 0 ? a.leftWheel : a.rightWheel;
    // The first wheel found keeps the slot.
    if (!slot) slot = w;
  }
}

}  // namespace engine
