/*
 * Turns the UseVehiclePlayer flag, which the vehicle switch sets from outside, into control-mode
 * changes and steering-wheel motion. UseVehicleTemp remembers the state last handled, so Update
 * writes the mode only when the flag changes. Start supplies the wheel and dynamics that Update
 * reads.
 */
#include "game/vehicles/vehicle_info.h"

#include "engine/core/game_object.h"
#include "engine/math/math.h"
#include "engine/vehicle/axles.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/wheel.h"
#include "engine/visual/material.h"
#include "engine/visual/shape_visual.h"
#include "engine/core/world.h"

namespace game {

void VehicleInfo::Start() {
  if (auto* axles = gameObject()->GetComponent<engine::Axles>()) {
    // Runs before the front axle's left wheel is read below.
    axles->AssignWheels();
    Wheel_scr = axles->frontAxle.leftWheel;
  }
  if (_TypeVehicle == TypeVehicle::Car) CarDynamics_scr = gameObject()->GetComponent<engine::CarDynamics>();
}

void VehicleInfo::ChangeMaterils() {
  engine::MaterialRef crash = engine::LoadMaterial(world().resources(), "Materials/CrashMetal");
  for (const engine::Ref<engine::ShapeVisual>& part : carMesh) {
    if (engine::ShapeVisual* v = part.Get()) v->material = crash;
  }
}

void VehicleInfo::Update() {
  engine::CarDynamics* dynamics = CarDynamics_scr.Get();
  const bool car = _TypeVehicle == TypeVehicle::Car;
  if (UseVehiclePlayer) {
    if (!UseVehicleTemp) {
      if (car && dynamics) dynamics->controlMode = engine::ControlMode::On;
      UseVehicleTemp = true;
    }
    const engine::Wheel* wheel = Wheel_scr.Get();
    const float target = wheel ? wheel->steering * kSteeringWheelLock : 0.0f;
    // The limit is per frame, not per second. Steering 0.5 gives a target of 30, reached from 0 in
    // six frames.
    angle = engine::MoveTowards(angle, target, kSteeringWheelStep);
    if (engine::GameObject* sw = SteeringWheel.Get()) sw->transform().SetLocalRotation(engine::Euler(0, angle, 0));
  } else if (UseVehicleTemp) {
    if (car && dynamics) dynamics->controlMode = engine::ControlMode::Off;
    UseVehicleTemp = false;
  }
}

}  // namespace game
