// SyncCar: identity and registration, start-up and the set-up of the roles, seating and unseating
// a driver on every peer, and the reset. Movement lives in sync_car_motion.cpp.
#include "game/net/sync_car.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"
#include "engine/net/remote_calls.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/vehicle/axles.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/car_damage.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "engine/vehicle/sound_controller.h"
#include "engine/vehicle/wheel.h"
#include "engine/visual/camera.h"
#include "game/character/camera_behaviour.h"
#include "game/character/camera_view_vehicle.h"
#include "game/net/game_manager.h"
#include "game/net/sync_car_ids.h"
#include "game/net/sync_player.h"
#include "game/net/sync_player_hp.h"
#include "game/net/sync_vehicle_hp.h"
#include "game/vehicles/axis_car_controller.h"
#include "game/vehicles/skid_wheel.h"
#include "game/vehicles/switching_vp.h"
#include "game/vehicles/vehicle_info.h"

namespace game {

namespace ids = sync_car_ids;

SyncCar::SyncCar() {
  // The library default is 0.1 s; 0.2 s (the same order) halves what 50 moving cars cost each client.
  syncInterval = 0.2f;
  syncChannel = 0;
  SyncPosCar.SetHook([this](const engine::Vec3& p) { SyncPositionValues(p); });
  SyncRotCar.SetHook([this](const engine::Quat& r) { SyncRotationValues(r); });
  RegisterRemoteCalls();
}

// Runs from the static initialiser below and again from each constructor; the function-local
// static lets the registrations happen once per process.
void SyncCar::RegisterRemoteCalls() {
  static const bool done = [] {
    using engine::net::RegisterCommand;
    using engine::net::RegisterRpc;
    // The last argument is the channel. Position and rotation use 1, where a lost message is made
    // up for by a later one; the seating calls use 0, because a missed one would leave peers
    // disagreeing about who sits in the car.
    RegisterCommand<&SyncCar::CmdProvidePositionToServer>(ids::CmdProvidePositionToServer,
                                                          "CmdProvidePositionToServer", 1);
    RegisterCommand<&SyncCar::CmdProvideRotationToServer>(ids::CmdProvideRotationToServer,
                                                          "CmdProvideRotationToServer", 1);
    RegisterCommand<&SyncCar::CmdGetInCar>(ids::CmdGetInCar, "CmdGetInCar", 0);
    RegisterCommand<&SyncCar::CmdGetOffCar>(ids::CmdGetOffCar, "CmdGetOffCar", 0);
    RegisterRpc<&SyncCar::RpcGetInCar>(ids::RpcGetInCar, "RpcGetInCar", 0);
    RegisterRpc<&SyncCar::RpcGetOffCar>(ids::RpcGetOffCar, "RpcGetOffCar", 0);
    return true;
  }();
  (void)done;
}

namespace {
// Identifiers are part of the protocol: known before the first message can arrive.
const bool kCarCallsRegistered = (SyncCar::RegisterRemoteCalls(), true);

// A null root or an unknown name gives null, so callers test just the result.
engine::GameObject* Named(engine::GameObject* root, const char* name) {
  engine::Transform* t = root ? root->transform().FindDeep(name) : nullptr;
  return t ? t->gameObject() : nullptr;
}
}  // namespace

// For netId 12 this is "Vehicle 12". It is the key the vehicle is registered under, and OnDisable
// unregisters by the object's name, so the two must be equal.
std::string SyncCar::EntityName(uint32_t netId) { return "Vehicle " + std::to_string(netId); }

// --- identity ---

void SyncCar::RegisterEntity() {
  if (registered_) return;
  // The component lookup covers a call that comes before Awake has filled the reference. Without
  // the component registered_ stays false, so a later call tries again.
  SyncVehicleHP* hp = _SyncVehicleHP ? _SyncVehicleHP.Get() : gameObject()->GetComponent<SyncVehicleHP>();
  if (!hp) {
    engine::log::Warning("SyncCar: the vehicle entity has no SyncVehicleHP; it cannot be hit");
    return;
  }
  GameManager::Of(world()).RegiserVehicle(EntityName(netId()), hp);
  registered_ = true;
}

void SyncCar::OnStartServer() {
  RegisterEntity();
  // The server's first copy of the state is where the vehicle was made.
  serverStarted_ = true;
  // The starting place and time for the travel check of received positions; the first claim is
  // measured from here.
  acceptedPos_ = transform().position();
  acceptedAt_ = world().time().time;
  SyncPosCar = acceptedPos_;
  SyncRotCar = transform().rotation();
}

void SyncCar::OnStartClient() { RegisterEntity(); }

void SyncCar::OnDisable() {
  if (registered_) GameManager::Of(world()).UnRegisterVehicle(gameObject()->name());
  registered_ = false;
}

// --- start-up ---

void SyncCar::Awake() {
  _SyncVehicleHP = gameObject()->GetComponent<SyncVehicleHP>();
  _AxisCarController = gameObject()->GetComponent<AxisCarController>();
  VehicleInfo_scr = gameObject()->GetComponent<VehicleInfo>();
  myRigidbody = gameObject()->GetComponent<engine::RigidBody>();
  // A collider or wheel object set beforehand is kept; the lookup just fills the gaps.
  if (!myCol) myCol = gameObject()->GetComponent<engine::Collider>();
  if (!Wheels) {
    if (engine::Transform* w = transform().Find("Wheels")) Wheels = w->gameObject();
  }
}

// The role is still unknown here, so AuthorityObj stays false until CheckAuthority has run.
void SyncCar::Start() {
  AuthorityObj = false;
  for (engine::Camera* c : world().FindObjectsOfType<engine::Camera>()) {
    if (c->gameObject()->CompareTag("MainCamera")) mainCamera = c;
  }
  if (isServer()) TransformServer = true;
  // These begin at the current pose. Left at their defaults, origin and identity, the first
  // comparison would look like a jump across the map.
  LastPosSpeed = transform().position();
  lestRot = transform().rotation();
  lastPos = transform().position();
  lastRot = transform().rotation();
  StartCoroutine(CheckAuthority());
}

// Authority is read once, after the delay, and the role is not revisited here. setUpDone_ is set
// last, so SetUpDone() is not true while a set-up is half done.
engine::Routine SyncCar::CheckAuthority() {
  co_await engine::WaitForSeconds(kSetUpDelay);
  if (hasAuthority()) {
    SetUpDriven();
  } else {
    SetUpNotDriven();
  }
  setUpDone_ = true;
}

// Without a camera rig the switch and HUD references stay empty, but the car is still marked as
// driven and placed.
void SyncCar::SetUpDriven() {
  AuthorityObj = true;
  CameraBehaviour* rig = FindCameraRig(world());
  if (rig) {
    SwitchingVP_scr = rig->gameObject()->GetComponent<SwitchingVP>();
    if (engine::GameObject* t = Named(rig->gameObject(), "TextVehicleSpeed")) TextVehicleSpeed = t->GetComponent<engine::Text>();
    if (engine::GameObject* f = Named(rig->gameObject(), "VehicleHPFill")) VehicleHPFill = f->GetComponent<engine::Image>();
  }
  if (_AxisCarController) _AxisCarController->AuthorityObj = true;
  // The maximum is whatever ArmorValue() returns at this moment, or 0 without SyncVehicleHP.
  VehicleMaxHP = _SyncVehicleHP ? _SyncVehicleHP->ArmorValue() : 0;
  // Beside the local player.
  for (SyncPlayer* p : world().FindObjectsOfType<SyncPlayer>()) {
    if (!p->isLocalPlayer()) continue;
    // The offset is along world axes, whichever way the player faces: a player at (10, 0, 5) gets
    // the car at (13, 0.2, 5). The velocities are cleared so that motion gathered during the
    // set-up delay does not carry on here.
    transform().SetPosition(p->transform().position() + engine::Vec3(3, 0.2f, 0));
    if (myRigidbody) {
      myRigidbody->SetVelocity(engine::Vec3(0));
      myRigidbody->SetAngularVelocity(engine::Vec3(0));
    }
    break;
  }
}

void SyncCar::SetUpNotDriven() {
  // 1. Other devices' cars are not found by the player's vehicle search.
  if (engine::Collider* c = myCol.Get()) c->gameObject()->SetLayer(engine::physics::layer::RemoteVehicle);
  // 2. A driver already seated (a late joiner).
  if (!SyncVehiclePlayer.value().empty()) GetInCar(SyncVehiclePlayer.value());
  // 3. The package stays only as the sounds it had.
  engine::GameObject* o = gameObject();
  if (auto* sounds = o->GetComponent<engine::SoundController>()) {
    engineThrottle = sounds->engineThrottle;
    skid = sounds->skid;
  }
  auto drop = [this](engine::Component* c) {
    if (c) world().Destroy(c);
  };
  drop(o->GetComponent<engine::Drivetrain>());
  drop(o->GetComponent<engine::SoundController>());
  drop(o->GetComponent<engine::CarDynamics>());
  drop(o->GetComponent<engine::CarController>());
  drop(o->GetComponent<engine::Axles>());
  drop(o->GetComponent<engine::CarDamage>());
  // 4. Moved by the received state only.
  if (engine::RigidBody* rb = myRigidbody.Get()) {
    if (isServer()) rb->SetKinematic(true);
    rb->SetUseGravity(false);
    rb->SetDrag(10);
    rb->SetAngularDrag(10);
  }
  // 6. The wheels turn, spin and mark the road from the measured motion instead.
  if (engine::GameObject* wheels = Wheels.Get()) {
    for (engine::Transform* w : wheels->transform().children()) {
      if (auto* wheel = w->gameObject()->GetComponent<engine::Wheel>()) wheel->SetEnabled(false);
      if (isClient() && w->childCount() > 0) {
        engine::GameObject* visual = w->GetChild(0)->gameObject();
        if (!visual->GetComponent<SkidWheel>()) visual->AddComponent<SkidWheel>();
      }
    }
  }
  // 7. A dedicated server shows nothing: the car's own camera (its field of view and swing with
  // the steering, for the driver's device) is looked through by nobody there.
  if (isServer() && !isClient()) {
    for (CameraViewVehicle* v : o->GetComponentsInChildren<CameraViewVehicle>(true)) v->SetEnabled(false);
  }
}

// --- seating ---

void SyncCar::CallCmdGetInCar(const std::string& playerName) { CallCommand(ids::CmdGetInCar, playerName); }

void SyncCar::CallCmdGetOffCar() { CallCommand(ids::CmdGetOffCar); }

void SyncCar::CmdGetInCar(std::string playerName) {
  // Only the sender's own player may be seated, whatever name the request carries.
  engine::net::NetSystem* n = net();
  engine::GameObject* own = n ? n->PlayerOf(connectionToClient()) : nullptr;
  const std::string ownName = own ? own->name() : std::string();
  if (playerName != ownName) {
    engine::log::Warning("SyncCar: CmdGetInCar for \"" + playerName + "\" from the connection of \"" + ownName +
                         "\" on " + gameObject()->name() + "; dropped");
    return;
  }
  SyncPlayerHP* hp = GameManager::Of(world()).GetPlayerHP(playerName);
  if (!hp) {
    engine::log::Warning("SyncCar: CmdGetInCar for \"" + playerName + "\", which is not registered; dropped");
    return;
  }
  // Only a living player beside an intact car gets in.
  const float d = engine::Distance(own->transform().position(), transform().position());
  // The car is the one this command arrived on, and the distance is taken between the server's own
  // copies of both positions. Exactly 10 m still passes, and health 0 is refused.
  if (VehicleDestroyed || hp->CurrentHP.value() <= 0 || d > kMaxGetInDistance) {
    engine::log::Warning("SyncCar: CmdGetInCar for \"" + playerName + "\" on " + gameObject()->name() + " (" +
                         std::to_string(d) + " m away, health " + std::to_string(hp->CurrentHP.value()) +
                         (VehicleDestroyed ? ", wrecked" : "") + "); dropped");
    return;
  }
  // One seating is recorded three ways: on the server's own instance, on the connected clients
  // through the remote call, and in SyncVehiclePlayer, which SetUpNotDriven reads for a late
  // joiner. CmdGetOffCar must undo all three.
  GetInCar(playerName);
  CallRpc(ids::RpcGetInCar, playerName);
  SyncVehiclePlayer = playerName;
}

// Needs no name, since the car knows its driver; with nobody seated GetOffCar changes nothing.
// Clearing SyncVehiclePlayer keeps a late joiner from seating someone who has already left.
void SyncCar::CmdGetOffCar() {
  CallRpc(ids::RpcGetOffCar);
  GetOffCar();
  SyncVehiclePlayer = std::string();
}

void SyncCar::RpcGetInCar(std::string playerName) { GetInCar(playerName); }

// With authority, GetOffCar below just clears the driver reference, so the local person has to be
// let go through the switch.
void SyncCar::RpcGetOffCar() {
  // The server unseated the local driver (the car was taken away): the switch lets go too.
  if (hasAuthority()) ReleaseLocalDriver();
  GetOffCar();
}

// SwitchingVP_scr is filled by SetUpDriven, so before set-up, or on a following instance, the
// switch is looked up through the camera rig. The last test compares the selected vehicle with
// this one, so a player who is using another car stays in it.
void SyncCar::ReleaseLocalDriver() {
  SwitchingVP* sw = SwitchingVP_scr.Get();
  if (!sw) {
    if (CameraBehaviour* rig = FindCameraRig(world())) sw = rig->gameObject()->GetComponent<SwitchingVP>();
  }
  if (sw && sw->VehicleUse() && sw->ObjVehileSelect.Get() == gameObject()) sw->GetOffCar();
}

void SyncCar::OnNetworkDestroy() {
  // Nobody goes down with the car: the local driver and a seated remote driver are let go first.
  ReleaseLocalDriver();
  GetOffCar();
}

// Reached from the command, the remote call and the late joiner's set-up. Repeating it for the
// same person ends in the same seat.
void SyncCar::GetInCar(const std::string& playerName) {
  SyncPlayerHP* hp = GameManager::Of(world()).GetPlayerHP(playerName);
  if (!hp) return;  // not registered: nobody is seated
  engine::GameObject* person = hp->gameObject();
  // Set before the authority test, so the driving device also knows who its driver is.
  driver = person;
  if (hasAuthority()) return;  // the driver's own device seats itself
  // The mover is switched off before the person is placed, so that it does not work against the
  // seat; GetOffCar switches it on again after moving the person out.
  if (auto* mover = person->GetComponent<engine::CharacterController>()) mover->SetEnabled(false);
  VehicleInfo* info = VehicleInfo_scr.Get();
  // Without a PointDriver the car's own transform serves as the seat. GetOffCar picks it the same
  // way, so a person leaves from where they sat.
  engine::Transform& seat = info && info->PointDriver ? info->PointDriver->transform() : transform();
  person->transform().SetPositionAndRotation(seat.position(), seat.rotation());
  person->transform().SetParent(&transform(), true);
}

void SyncCar::GetOffCar() {
  engine::GameObject* person = driver.Get();
  // A person who is no longer a child of this car is left where they are. The driver reference is
  // cleared below in every case, which makes a second call harmless.
  if (person && !hasAuthority() && person->transform().parent() == &transform()) {
    VehicleInfo* info = VehicleInfo_scr.Get();
    engine::Transform& seat = info && info->PointDriver ? info->PointDriver->transform() : transform();
    // The exit lies 1.5 m along the car's negative local x and turns with the car. For an
    // unrotated car with its seat at x = 4, the person lands at x = 2.5.
    person->transform().SetPosition(seat.position() + transform().TransformDirection(engine::Vec3(-kExitSide, 0, 0)));
    person->transform().SetParent(nullptr, true);
    // Done after unparenting, so the person stands upright in the world and does not keep the
    // car's tilt.
    person->transform().SetRotation(engine::kIdentity);
    if (auto* mover = person->GetComponent<engine::CharacterController>()) mover->SetEnabled(true);
    if (auto* animator = person->GetComponentInChildren<engine::Animator>()) animator->Play("Blend Move");
  }
  driver = nullptr;
}

// --- reset ---

void SyncCar::ResetVehicle() {
  // The countdown is started even when there is no switch or button to hide.
  TimeHideButtonRestartCar = kResetButtonHidden;
  if (SwitchingVP* sw = SwitchingVP_scr.Get(); sw && sw->ButtonResetCar) {
    sw->ButtonResetCar->gameObject()->SetActive(false);
  }
  engine::Transform& t = transform();
  // Lifts the car 1 m and keeps just its heading: at height 2 with angles (30, 90, 180) it ends at
  // height 3 with (0, 90, 0). The lift gives it room to turn upright above the ground.
  t.SetPositionAndRotation(t.position() + engine::Vec3(0, 1, 0), engine::Euler(0, t.eulerAngles().y, 0));
  // Standing still on its wheels: what it was doing when it fell over stops too.
  if (engine::RigidBody* rb = myRigidbody.Get()) {
    rb->SetVelocity(engine::Vec3(0));
    rb->SetAngularVelocity(engine::Vec3(0));
  }
}

}  // namespace game
