#pragma once
// SwitchingVP: the vehicle switch on the camera rig. It moves the local player between walking and
// driving: seats the person at the vehicle's driver point and parents it to the vehicle, points
// the third-person camera at the vehicle, marks the vehicle as driven here (VehicleInfo's
// UseVehiclePlayer, which turns its controls on), and swaps the HUD's on-foot panel for the
// driving panel; getting out reverses it. It also toggles the in-car camera and binds the HUD's
// reset button to the vehicle entered last.
//
// Contract:
// - The character reaches it through VehicleSwitchLink (player_controller_links.h): entering sets
//   ObjVehileSelect, sends CmdGetInCar with the player's own entity name and then GetInCar();
//   leaving runs GetOffCar() and then CmdGetOffCar(). The networked vehicle is the component on the
//   vehicle's root that implements VehicleNetLink; without one the vehicle cannot be used.
// - Getting out puts the person 1.5 m to the vehicle's left of the seat (the seat's local position
//   moved by -1.5 along x), on foot, with the capsule mover on and the on-foot panel shown.
// - The HUD pieces are found by object name under the rig: kPanelPlayerControll,
//   kPanelVehicleControl, ButtonSelectView, kButtonResetCar, ButtonGas.
// - PlayerObj and PlayerController_scr come from the character when it hands over its buttons.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/sprite.h"
#include "game/character/player_controller_links.h"

namespace engine {
class Button;
class Camera;
class Drivetrain;
class Image;
}  // namespace engine

namespace game {

class CameraBehaviour;
class ControllerButton;
class PlayerController;
class VehicleInfo;
class VehicleNetLink;

class SwitchingVP : public engine::Component, public VehicleSwitchLink {
 public:
  static constexpr float kExitSide = 1.5f;  // metres to the vehicle's left of the seat

  bool VehicleUse_ = false;  // `VehicleUse`: the local player is driving
  bool selectView = false;   // the in-car camera is the active view
  engine::Ref<engine::GameObject> PanelPlayerControll;
  engine::Ref<engine::GameObject> PanelVehicleControll;  // the HUD's kPanelVehicleControl
  engine::Ref<engine::GameObject> PointRigthHand_, PointLeftHand_;
  engine::Ref<ControllerButton> ControllerButton_scr;
  engine::Ref<CameraBehaviour> CameraBehaviour_scr;
  engine::Ref<engine::GameObject> ObjVehileSelect;
  engine::Ref<engine::GameObject> PlayerObj;
  engine::Ref<engine::Camera> ExternalCamera;
  engine::Ref<engine::Camera> CarCamera;
  engine::Sprite SpriteGas;  // the throttle button background's normal picture
  engine::Ref<engine::Button> ButtonResetCar;
  engine::Ref<VehicleInfo> VehicleInfo_scr;
  engine::Ref<engine::Drivetrain> Drivetrain_scr;
  engine::Ref<PlayerController> PlayerController_scr;

  void GetInCar();
  void GetOffCar();
  void SelectView();
  // The networked vehicle of the vehicle entered last (the reset button acts on it), or null.
  VehicleNetLink* SelectedNet() const;

  // --- VehicleSwitchLink ---
  bool VehicleUse() const override { return VehicleUse_; }
  engine::Component* NetworkedVehicle(engine::GameObject* vehicle) const override;
  bool VehicleDestroyed(engine::Component* networkedVehicle) const override;
  void EnterVehicle(engine::GameObject* vehicle, engine::Component* networkedVehicle,
                    const std::string& playerName) override;
  void LeaveVehicle(engine::Component* networkedVehicle) override;
  void SetControllerButton(engine::Component* controllerButton) override;
  engine::Transform* PointRigthHand() const override;
  engine::Transform* PointLeftHand() const override;

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void FindHud();
  void ShowPanels(bool driving);
  engine::Ref<engine::Image> gasBackground_;
  bool hudFound_ = false;
};

}  // namespace game
