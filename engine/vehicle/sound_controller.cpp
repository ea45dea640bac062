/*
 * Derives pitch from engine speed, volume from throttle and skid loudness from the worst-slipping
 * grounded wheel. A stopped or missing engine is silent, while skids still sound.
 */
#include "engine/vehicle/sound_controller.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "engine/vehicle/wheel.h"

namespace engine {

void SoundController::Update() {
  const Drivetrain* d = gameObject()->GetComponent<Drivetrain>();
  const CarDynamics* car = gameObject()->GetComponent<CarDynamics>();
  if (d && d->isActiveAndEnabled() && d->engineRunning) {
    float load = car ? car->throttleInput : 0;
    // Half of maxRPM gives 0.4 + 1.6 * 0.5 = 1.2.
    enginePitch = 0.4f + 1.6f * std::clamp(d->rpm / std::max(1.0f, d->maxRPM), 0.0f, 1.0f);
    engineVolume = 0.4f + 0.6f * load;
  } else {
    enginePitch = 0.4f;
    engineVolume = 0;
  }
  float slip = 0;
  if (car) {
    for (const Wheel* w : car->wheels()) {
      if (w->onGround) slip = std::max(slip, w->skid);
    }
  }
  // Slip up to 0.2 is silent; 0.8 is full volume.
  skidVolume = std::clamp((slip - 0.2f) / 0.6f, 0.0f, 1.0f);
}

}  // namespace engine
