#pragma once
// Drivetrain: engine, clutch and gearbox of a car, and the per-model values the shop and HUD read.
//
// Gears: 0 reverse, 1 neutral, 2..7 first to sixth. With the manual shifter (`shifter` true) the
// gear is whatever the controller's target gear says; otherwise the box is automatic: it leaves
// neutral for first on throttle, engages reverse when braking at a standstill (in reverse the
// brake pedal drives and the throttle brakes), and shifts up and down on engine speed.
// The engine delivers up to maxPower (kW, at maxPowerRPM) and cuts out above maxRPM;
// `Acceleration` scales the drive force of the model. Updated by CarDynamics each step.
#include <array>
#include <string>

#include "engine/core/component.h"

namespace engine {

class Drivetrain : public Component {
 public:
  static constexpr int kReverse = 0;
  static constexpr int kNeutral = 1;
  static constexpr int kFirst = 2;
  static constexpr int kTopGear = 7;

  // --- per-model values ---
  int Price = 0;
  int Armor = 100;
  std::string IconVehicle;
  float maxPower = 110.0f;      // kW
  float maxPowerRPM = 5800.0f;
  float maxRPM = 6800.0f;
  float minRPM = 900.0f;        // idle
  float Acceleration = 1.0f;
  float topSpeed = 0;           // km/h at which the speed limiter cuts the drive; 0 for none
  std::array<float, 8> gearRatios{-3.4f, 0.0f, 3.6f, 2.2f, 1.5f, 1.15f, 0.95f, 0.8f};
  float finalDriveRatio = 3.7f;
  float efficiency = 0.9f;
  bool shifter = false;         // manual shifter

  // --- state ---
  int gear = kNeutral;
  float rpm = 900.0f;
  float clutch = 0;             // 0 engaged .. 1 open
  bool engineRunning = true;
  int speed_car = 0;            // km/h, rounded

  bool automatic() const { return !shifter; }
  float GearRatio(int g) const;
  // Engine torque (N m) at an engine speed, full throttle.
  float Torque(float atRpm) const;

  struct Output {
    float driveForce = 0;  // along the car's forward axis, all driven wheels together, N
    float brake = 0;       // pedal actually braking, 0..1
  };
  // One step: inputs as the controller gave them, the driven wheels' mean spin (rad/s, forward
  // positive), the car's forward speed (m/s) and the wheel radius.
  Output Step(float dt, float throttle, float brake, float clutchInput, bool startEngine,
              int targetGear, float wheelOmega, float forwardSpeed, float wheelRadius);

 private:
  float shiftTimer_ = 0;
};

}  // namespace engine
