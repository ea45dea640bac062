/*
 * Carries out the change between walking and driving as two mirrored sequences over shared
 * references. FindHud collects the HUD pieces and the external camera by name or tag, and later
 * steps test each for null, so a rig lacking one still works. EnterVehicle stores the vehicle's
 * root in ObjVehileSelect before GetInCar reads it, and GetOffCar clears it again. VehicleUse_
 * guards both entry points: entering while driving, or leaving while on foot, does nothing.
 */
#include "game/vehicles/switching_vp.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/vehicle/drivetrain.h"
#include "engine/visual/camera.h"
#include "game/character/camera_behaviour.h"
#include "game/character/controller_button.h"
#include "game/character/elements_control_phone.h"
#include "game/character/player_controller.h"
#include "game/vehicles/vehicle_info.h"
#include "game/vehicles/vehicle_links.h"

namespace game {

namespace {

// A null root and a missing name both end as null, so callers need a single check.
engine::GameObject* Under(engine::GameObject* root, const char* name) {
  engine::Transform* t = root ? root->transform().FindDeep(name) : nullptr;
  return t ? t->gameObject() : nullptr;
}

// Climbs to the root first, so a child part of the vehicle works as well as the root. The
// interface is not an engine component type, hence the cast per component; the first match wins.
VehicleNetLink* VehicleNetOf(engine::GameObject* vehicle) {
  if (!vehicle) return nullptr;
  for (auto& c : vehicle->transform().root()->gameObject()->components()) {
    if (auto* link = dynamic_cast<VehicleNetLink*>(c.get())) return link;
  }
  return nullptr;
}

}  // namespace

void SwitchingVP::Awake() { CameraBehaviour_scr = gameObject()->GetComponent<CameraBehaviour>(); }

void SwitchingVP::Start() {
  FindHud();
  selectView = false;
}

void SwitchingVP::FindHud() {
  // Set whatever the search finds, so Update does not repeat it. A second run would add another
  // SelectView listener, and one click would then toggle the view twice.
  hudFound_ = true;
  engine::GameObject* rig = gameObject();
  PanelPlayerControll = Under(rig, kPanelPlayerControll);
  PanelVehicleControll = Under(rig, kPanelVehicleControl);
  if (engine::GameObject* reset = Under(rig, kButtonResetCar)) ButtonResetCar = reset->GetComponent<engine::Button>();
  if (engine::GameObject* view = Under(rig, "ButtonSelectView")) {
    if (auto* b = view->GetComponent<engine::Button>()) b->onClick.AddListener([this] { SelectView(); });
  }
  // With several tagged cameras the last one in the list is kept.
  for (engine::Camera* c : rig->GetComponentsInChildren<engine::Camera>(true)) {
    if (c->gameObject()->CompareTag("MainCamera")) ExternalCamera = c;
  }
  // The picture belongs to the button's parent, not to the button. Its current sprite is saved as
  // the normal one, which GetInCar puts back.
  if (engine::GameObject* gas = Under(rig, "ButtonGas")) {
    engine::Transform* parent = gas->transform().parent();
    if (parent) gasBackground_ = parent->gameObject()->GetComponent<engine::Image>();
    if (gasBackground_) SpriteGas = gasBackground_->sprite;
  }
}

void SwitchingVP::Update() {
  if (!hudFound_) FindHud();
  // The character may hand over its buttons at any time, so this is retried each frame until it
  // succeeds. While PlayerObj stays set, a newer ControllerButton_scr does not replace it.
  if (!PlayerObj && ControllerButton_scr) {
    PlayerObj = ControllerButton_scr->gameObject();
    PlayerController_scr = PlayerObj->GetComponent<PlayerController>();
  }
}

void SwitchingVP::SetControllerButton(engine::Component* controllerButton) {
  ControllerButton_scr = dynamic_cast<ControllerButton*>(controllerButton);
}

engine::Component* SwitchingVP::NetworkedVehicle(engine::GameObject* vehicle) const {
  // A sideways cast from the interface to the component base. It gives null when the vehicle has
  // no link.
  return dynamic_cast<engine::Component*>(VehicleNetOf(vehicle));
}

bool SwitchingVP::VehicleDestroyed(engine::Component* networkedVehicle) const {
  auto* link = dynamic_cast<VehicleNetLink*>(networkedVehicle);
  // A component that is null or lacks the interface counts as destroyed, so a vehicle without a
  // link is reported as unusable.
  return !link || link->IsVehicleDestroyed();
}

VehicleNetLink* SwitchingVP::SelectedNet() const { return VehicleNetOf(ObjVehileSelect.Get()); }

void SwitchingVP::EnterVehicle(engine::GameObject* vehicle, engine::Component* networkedVehicle,
                               const std::string& playerName) {
  auto* link = dynamic_cast<VehicleNetLink*>(networkedVehicle);
  if (!vehicle || !link || VehicleUse_) return;
  // Takes the root because GetInCar reads the descriptor and drivetrain from this very object with
  // GetComponent.
  ObjVehileSelect = vehicle->transform().root()->gameObject();
  link->CallCmdGetInCar(playerName);
  GetInCar();
}

void SwitchingVP::LeaveVehicle(engine::Component* networkedVehicle) {
  if (!VehicleUse_) return;
  auto* link = dynamic_cast<VehicleNetLink*>(networkedVehicle);
  // Must be resolved before GetOffCar, which clears ObjVehileSelect; afterwards SelectedNet would
  // find nothing and no command would be sent.
  if (!link) link = SelectedNet();  // the car being driven
  GetOffCar();
  if (link) link->CallCmdGetOffCar();
}

void SwitchingVP::ShowPanels(bool driving) {
  if (PanelPlayerControll) PanelPlayerControll->SetActive(!driving);
  if (PanelVehicleControll) PanelVehicleControll->SetActive(driving);
}

void SwitchingVP::GetInCar() {
  engine::GameObject* vehicle = ObjVehileSelect.Get();
  if (!vehicle) return;
  // Binds the player now if the frame update has not done so yet; otherwise step 7 would find no
  // person to seat.
  if (!PlayerObj && ControllerButton_scr) Update();
  // 1-2.
  VehicleInfo_scr = vehicle->GetComponent<VehicleInfo>();
  Drivetrain_scr = vehicle->GetComponent<engine::Drivetrain>();
  VehicleInfo* info = VehicleInfo_scr.Get();
  if (gasBackground_) gasBackground_->sprite = SpriteGas;
  // 3. The camera follows the vehicle.
  if (CameraBehaviour* cam = CameraBehaviour_scr.Get(); cam && info && info->PointCam) {
    cam->PointCam = info->PointCam;
    cam->CarCamera = true;
  }
  // 4. The reset button acts on this vehicle only.
  if (engine::Button* reset = ButtonResetCar.Get()) {
    // One button serves all vehicles, so earlier listeners go first or a press would reset those
    // vehicles too. The listener captures the vehicle and not ObjVehileSelect, so it keeps its
    // target after the player gets out.
    reset->onClick.RemoveAllListeners();
    engine::Ref<engine::GameObject> target = vehicle;
    reset->onClick.AddListener([target] {
      if (VehicleNetLink* link = VehicleNetOf(target.Get())) link->ResetVehicle();
    });
  }
  // 5-6.
  if (info) info->UseVehiclePlayer = true;
  // Cleared first, so a vehicle without an in-car camera does not inherit the previous one's.
  CarCamera = nullptr;
  if (info && info->CameraCar) CarCamera = info->CameraCar->GetComponentInChildren<engine::Camera>(true);
  // 7. Seat the person.
  if (engine::GameObject* player = PlayerObj.Get()) {
    // The mover is off before the person is placed by hand, and GetOffCar turns it on again only
    // after the exit pose is set.
    if (auto* mover = player->GetComponent<engine::CharacterController>()) mover->SetEnabled(false);
    engine::Transform* seat = info && info->PointDriver ? &info->PointDriver->transform() : &vehicle->transform();
    player->transform().SetPositionAndRotation(seat->position(), seat->rotation());
    // The parent is the vehicle itself, not the seat. GetOffCar checks for exactly this parent
    // before it applies the sideways exit.
    player->transform().SetParent(&vehicle->transform(), true);
    if (PlayerController_scr) PlayerController_scr->PlayAnimatorState("DrivingCarIdle");
  }
  // 8.
  PointRigthHand_ = info ? info->PointRigthHand : engine::Ref<engine::GameObject>();
  PointLeftHand_ = info ? info->PointLeftHand : engine::Ref<engine::GameObject>();
  // 9-10.
  ShowPanels(true);
  VehicleUse_ = true;
}

void SwitchingVP::GetOffCar() {
  engine::GameObject* vehicle = ObjVehileSelect.Get();
  VehicleInfo* info = VehicleInfo_scr.Get();
  // 1.
  if (CameraBehaviour* cam = CameraBehaviour_scr.Get()) {
    if (PlayerController_scr) cam->PointCam = PlayerController_scr->PointCam;
    cam->CarCamera = false;
  }
  // 2.
  if (info) info->UseVehiclePlayer = false;
  // 3-4. Out on the vehicle's left of the seat, on foot.
  if (engine::GameObject* player = PlayerObj.Get()) {
    engine::Transform& t = player->transform();
    // The offset is set in the vehicle's space while still parented, so it follows the vehicle's
    // heading; detaching first would turn it into a world position. A seat at (-0.4, 0.5, 0) gives
    // (-1.9, 0.5, 0). Without a driver point the offset starts at the vehicle's origin, and under
    // another parent the person is just detached.
    if (vehicle && t.parent() == &vehicle->transform()) {
      engine::Vec3 seat = info && info->PointDriver ? vehicle->transform().InverseTransformPoint(
                                                          info->PointDriver->transform().position())
                                                    : engine::Vec3(0);
      t.SetLocalPosition(seat + engine::Vec3(-kExitSide, 0, 0));
      t.SetParent(nullptr, true);
    } else if (t.parent()) {
      t.SetParent(nullptr, true);
    }
    // Upright: the person leaves a tilted car standing.
    t.SetRotation(engine::Euler(0, t.eulerAngles().y, 0));
    if (auto* mover = player->GetComponent<engine::CharacterController>()) mover->SetEnabled(true);
    if (PlayerController_scr) PlayerController_scr->PlayAnimatorState("Blend Move");
  }
  // 5.
  if (selectView) {
    if (CarCamera) CarCamera->SetEnabled(false);
    if (ExternalCamera) ExternalCamera->SetEnabled(true);
    selectView = false;
  }
  // 6-8.
  VehicleInfo_scr = nullptr;
  ObjVehileSelect = nullptr;
  PointRigthHand_ = nullptr;
  PointLeftHand_ = nullptr;
  ShowPanels(false);
  VehicleUse_ = false;
}

void SwitchingVP::SelectView() {
  if (selectView) {
    if (CarCamera) CarCamera->SetEnabled(false);
    if (ExternalCamera) ExternalCamera->SetEnabled(true);
    selectView = false;
  } else {
    // Leaving before the flag changes keeps the external camera on when there is no other view to
    // replace it.
    if (!CarCamera) return;  // no vehicle entered yet: nothing to look through
    CarCamera->SetEnabled(true);
    if (ExternalCamera) ExternalCamera->SetEnabled(false);
    selectView = true;
  }
}

// Null on foot and for a vehicle that defines no hand point, so callers must check.
engine::Transform* SwitchingVP::PointRigthHand() const {
  return PointRigthHand_ ? &PointRigthHand_->transform() : nullptr;
}

engine::Transform* SwitchingVP::PointLeftHand() const {
  return PointLeftHand_ ? &PointLeftHand_->transform() : nullptr;
}

}  // namespace game
