/*
 * Turns pedals, clutch and wheel spin into a drive force and a braking pedal. Step picks the gear
 * first, because the pedal swap, engine speed and force all depend on it; rpm and the shift timer
 * carry over between steps.
 */
#include "engine/vehicle/drivetrain.h"

#include <algorithm>
#include <cmath>

#include "engine/math/math.h"

namespace engine {

float Drivetrain::GearRatio(int g) const {
  // An index outside the table acts like neutral.
  if (g < 0 || g >= int(gearRatios.size())) return 0;
  return gearRatios[g];
}

// A broad torque hump around 55 % of the power speed; the power peak comes out near maxPower.
float Drivetrain::Torque(float atRpm) const {
  // Power over angular speed: 110 kW at 5800 rpm gives about 181 N m. The hump peaks at 1.3 times
  // that, about 235 N m near 3190 rpm.
  float powerTorque = maxPower * 1000.0f / std::max(1.0f, maxPowerRPM * 2 * kPi / 60);
  float x = atRpm / std::max(1.0f, maxPowerRPM);
  float k = (x - 0.55f) / 0.55f;
  return powerTorque * std::clamp(1.0f + 0.3f * (1.0f - k * k), 0.4f, 1.3f);
}

Drivetrain::Output Drivetrain::Step(float dt, float throttle, float brake, float clutchInput,
                                    bool startEngine, int targetGear, float wheelOmega,
                                    float forwardSpeed, float wheelRadius) {
  Output out;
  if (!engineRunning && startEngine) engineRunning = true;
  clutch = std::clamp(clutchInput, 0.0f, 1.0f);
  speed_car = RoundToInt(std::abs(forwardSpeed) * 3.6f);
  float kmh = forwardSpeed * 3.6f;

  if (shifter) {
    if (targetGear >= 0) gear = std::clamp(targetGear, kReverse, kTopGear);
  } else {
    shiftTimer_ -= dt;
    bool standing = std::abs(kmh) < 1.0f;
    if (gear == kNeutral) {
      if (throttle > 0.05f) gear = kFirst;
      else if (brake > 0.05f && standing) gear = kReverse;
    } else if (gear == kReverse) {
      // While still rolling back faster than 1 km/h, the throttle keeps braking.
      if (throttle > 0.05f && kmh > -1.0f) gear = kFirst;
    } else if (brake > 0.05f && throttle < 0.05f && standing) {
      gear = kReverse;
    } else if (shiftTimer_ <= 0) {
      // With the defaults it shifts up above 6120 rpm and down below 2610; the 0.6 s pause stops
      // it hunting between gears.
      if (rpm > 0.9f * maxRPM && gear < kTopGear) {
        ++gear;
        shiftTimer_ = 0.6f;
      } else if (gear > kFirst && rpm < 0.45f * maxPowerRPM) {
        --gear;
        shiftTimer_ = 0.6f;
      }
    }
  }

  float drivePedal = std::clamp(throttle, 0.0f, 1.0f);
  float brakePedal = std::clamp(brake, 0.0f, 1.0f);
  if (!shifter && gear == kReverse) std::swap(drivePedal, brakePedal);

  float ratio = GearRatio(gear);
  float engaged = ratio != 0 ? 1.0f - clutch : 0.0f;
  float wheelRpm = std::abs(wheelOmega) * std::abs(ratio) * finalDriveRatio * 60 / (2 * kPi);
  float freeRpm = minRPM + drivePedal * (maxRPM - minRPM);
  // Clutch open gives the free-revving speed, closed the wheels' speed but never below idle.
  float target = freeRpm + (std::max(minRPM, wheelRpm) - freeRpm) * engaged;
  // The cap of 1 prevents overshoot on long steps.
  rpm += (target - rpm) * std::min(1.0f, dt * 10);
  if (!engineRunning) {
    rpm = 0;
    out.brake = brakePedal;
    return out;
  }
  float torque = rpm < maxRPM ? Torque(std::max(rpm, minRPM)) : 0.0f;  // the limiter cuts in
  // The negative reverse ratio makes the force point backwards.
  out.driveForce = torque * ratio * finalDriveRatio * efficiency * drivePedal * Acceleration *
                   engaged / std::max(0.05f, wheelRadius);
  // The limiter: no more drive in the direction the car already moves at its top speed.
  if (topSpeed > 0 && std::abs(kmh) >= topSpeed && out.driveForce * forwardSpeed > 0) out.driveForce = 0;
  out.brake = brakePedal;
  return out;
}

}  // namespace engine
