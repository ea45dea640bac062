#pragma once
// VehicleNetLink: what the local vehicle side asks of a vehicle's networked component. The
// vehicle switch finds it on the vehicle's root object; the networked vehicle implements it.
#include <string>

namespace game {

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
