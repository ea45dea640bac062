#pragma once
// The seams between a vehicle's local parts (this folder) and its networked vehicle (game/net),
// which stands above them. The networked vehicle implements them; the parts here find them as a
// component on the vehicle root that implements the interface.
#include <cstdint>
#include <string>

namespace game {

// What the wheels of a car driven from another device read: the measured motion of the car on
// this device and the synchronised speed and health.
class VehicleMotionLink {
 public:
  virtual ~VehicleMotionLink() = default;
  // +1 or -1 when the yaw changed by more than 0.1 degree this frame (its sign), else 0.
  virtual int32_t RotCar() const = 0;
  // The driven device's speed measure (velocity x 3), as last synchronised.
  virtual float SyncSpeedCar() const = 0;
  // Displacement of the last frame x 100, measured on this device.
  virtual float speedVehicle() const = 0;
  // +1 moving forward or standing, -1 moving backward.
  virtual int32_t DirMoveCar() const = 0;
  // The car's health as this device last received it; a car without health reads 1.
  virtual int32_t VehicleHP() const = 0;
};

// What the vehicle switch asks of a vehicle's networked component.
class VehicleNetLink {
 public:
  virtual ~VehicleNetLink() = default;
  // Entering: CmdGetInCar with the player's own entity name (the server seats that player on
  // every other peer). Leaving: CmdGetOffCar.
  virtual void CallCmdGetInCar(const std::string& playerName) = 0;
  virtual void CallCmdGetOffCar() = 0;
  // The HUD's reset button: lift by 1 m, keep only the yaw, hide the button for 5 s.
  virtual void ResetVehicle() = 0;
  // The vehicle is wrecked (it can no longer be entered).
  virtual bool IsVehicleDestroyed() const = 0;
};

}  // namespace game
