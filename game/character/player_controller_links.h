#pragma once
// The seams between the person on foot and the parts of the game around it that live elsewhere:
// the networked player (name, health and the damage, rocket, medicine and respawn requests; the
// character folder never includes the networked game, which stands above it), the vehicle
// switch on the camera rig, and the HUD's on-foot controls.
//
// PlayerController looks each one up as a component that implements the interface (a component
// may implement several): PlayerNet on its own entity, VehicleSwitchLink and PlayerHudLink on the
// camera rig (the main camera's root). NetOf(object) finds the PlayerNet of an object for the parts
// of the character that only see another player's object (its name plate). A missing link is not an error: with no PlayerNet the person
// has full health and its requests go nowhere; with no vehicle switch the person is never in a
// vehicle and no vehicle is usable; with no HUD link the controls are looked up by their object
// names under the camera rig (HudByName), and whatever is not found is skipped.
#include <string>

#include "engine/math/math.h"

namespace engine {
class Component;
class GameObject;
class Joystick;
class Text;
class Transform;
}  // namespace engine

namespace game {

// What the character asks of its networked player. Damage amounts are whole health points.
class PlayerNet {
 public:
  virtual ~PlayerNet() = default;
  // "Player " + network id: the name other peers' hits and this player's own requests use.
  virtual std::string PlayerEntityName() const = 0;
  // The name the player chose, as this device last received it; "" until it arrived.
  virtual std::string PlayerName() const { return std::string(); }
  // The server-decided health as this device last received it.
  virtual int CurrentHP() const = 0;
  virtual void CallCmdPlayerShot(const std::string& playerId, int damage) = 0;
  virtual void CallCmdVehicleShot(const std::string& vehicleId, int damage) = 0;
  virtual void CallCmdWFXAudioWeapon() = 0;
  virtual void CallCmdFireBazooka(const engine::Vec3& instPos, float rotX, float rotY) = 0;
  virtual void CallCmdRespawnPlayer() = 0;
  // Always called with -100: a request naming this player itself, which the server turns into +100.
  virtual void UseMedicine(int addHP) = 0;
  // CmdCreateCar: the car "PrefCar/Car_<idCar>" for this player (the shop, the test panel).
  virtual void CallCmdCreateCar(int idCar) { (void)idCar; }
};

// What the character asks of the vehicle switch (and through it of the networked vehicle).
class VehicleSwitchLink {
 public:
  virtual ~VehicleSwitchLink() = default;
  // The switch's `VehicleUse`: the local person sits in a vehicle.
  virtual bool VehicleUse() const = 0;
  // The networked vehicle component of a vehicle object, or nullptr (then it cannot be used).
  virtual engine::Component* NetworkedVehicle(engine::GameObject* vehicle) const = 0;
  virtual bool VehicleDestroyed(engine::Component* networkedVehicle) const = 0;
  // ObjVehileSelect = vehicle; CmdGetInCar(playerName) on the networked vehicle; GetInCar().
  virtual void EnterVehicle(engine::GameObject* vehicle, engine::Component* networkedVehicle,
                            const std::string& playerName) = 0;
  // GetOffCar(), then CmdGetOffCar() on the networked vehicle (null: the one being driven).
  virtual void LeaveVehicle(engine::Component* networkedVehicle) = 0;
  // `ControllerButton_scr` of the switch.
  virtual void SetControllerButton(engine::Component* controllerButton) = 0;
  // Steering-wheel hand points of the vehicle in use; nullptr when absent.
  virtual engine::Transform* PointRigthHand() const = 0;
  virtual engine::Transform* PointLeftHand() const = 0;
};

// The HUD pieces the character shows, hides and writes.
struct PlayerHudParts {
  engine::Joystick* MoveJoystick = nullptr;
  engine::Joystick* RotationJoystick = nullptr;
  engine::GameObject* ButtonJump = nullptr;
  engine::GameObject* ButtonCrouch = nullptr;
  engine::GameObject* ButtonPunch = nullptr;
  engine::GameObject* ButtonVehicleUse = nullptr;
  engine::GameObject* ButtonMedicine = nullptr;
  engine::Text* TextNumberRounds = nullptr;
  engine::GameObject* TextReload = nullptr;
};

class PlayerHudLink {
 public:
  virtual ~PlayerHudLink() = default;
  virtual PlayerHudParts HudParts() = 0;
};

// The component of `object` that implements PlayerNet, or nullptr.
PlayerNet* NetOf(engine::GameObject* object);

// The fallback: the controls found by object name anywhere under `rig` ("ButtonJump",
// "ButtonCrouch", "ButtonPunch", "ButtonVehicleUse", "ButtonMedicine", "TextNumberRounds",
// "TextReload", and the joysticks on "MoveJoystick" and "RotationJoystick").
PlayerHudParts HudByName(engine::GameObject* rig);

}  // namespace game
