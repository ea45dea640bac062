// PlayerController: start-up, the main update, walking, gravity, jumping, the body sounds and the
// on-foot buttons.
#include "game/character/player_controller.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll_switch.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/joystick.h"
#include "engine/ui/text.h"
#include "game/character/controller_button.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/foundation/weapon_types.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

namespace {

// The body's own colliders (capsule on layer 11, limbs on the ragdoll layer) never count as the
// ground under it.
constexpr uint32_t kGroundMask = engine::physics::kDefaultQueryMask &
                                 ~engine::physics::LayerBit(engine::physics::layer::LocalPlayer) &
                                 ~engine::physics::LayerBit(engine::physics::layer::Ragdoll);
constexpr uint32_t kVehicleSearchMask = 512;  // layer 9 only

// Searches by dynamic_cast so that T can be an interface that some component also implements. The
// first match in component order wins; a null object gives null.
template <class T>
T* FindInterface(engine::GameObject* object) {
  if (!object) return nullptr;
  for (auto& c : object->components()) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

bool IsZero(Vec2 v) { return v.x == 0 && v.y == 0; }

}  // namespace

// --- links ---

double PlayerController::Now() const { return world().time().time; }
float PlayerController::Dt() const { return world().time().deltaTime; }

// The rig is the root above the camera. The player's own cam is preferred, and the world's main
// camera stands in while cam is unset; with neither the result is null, so callers must test it.
engine::GameObject* PlayerController::Rig() const {
  engine::GameObject* camera = cam.Get();
  if (!camera) camera = world().MainCamera();
  return camera ? camera->transform().root()->gameObject() : nullptr;
}

// The reference is stored as a plain Component, so the interface is recovered by a cast on each
// call. Null means no networked player, and Update then falls back on the last known health.
PlayerNet* PlayerController::Net() const {
  engine::Component* c = _SyncPlayer.Get();
  return c ? dynamic_cast<PlayerNet*>(c) : nullptr;
}

VehicleSwitchLink* PlayerController::VehicleSwitch() const {
  engine::Component* c = SwitchingVP_scr.Get();
  return c ? dynamic_cast<VehicleSwitchLink*>(c) : nullptr;
}

bool PlayerController::InVehicle() const {
  VehicleSwitchLink* vs = VehicleSwitch();
  return vs && vs->VehicleUse();
}

bool PlayerController::Ragdolled() const { return ragdoll && ragdoll->isRagdoll(); }
// A raised weapon overrides the crouch at once, even in the moment before Move clears CrouchKey.
bool PlayerController::Crouched() const {
  return ControllerButton_scr && ControllerButton_scr->CrouchKey && !TakesAim;
}
// Not the plain opposite of Grounded: with no controller both are false, and a disabled controller
// never counts as airborne.
bool PlayerController::Airborne() const { return controller && controller->enabled() && !controller->isGrounded(); }
bool PlayerController::Grounded() const { return controller && controller->isGrounded(); }

// hud_ is emptied first so that nothing from an earlier rig survives. A component on the rig that
// implements PlayerHudLink supplies the parts; only without one are they looked up by object name.
void PlayerController::RefreshHud() {
  engine::GameObject* rig = Rig();
  hud_ = {};
  if (rig) {
    if (auto* link = FindInterface<PlayerHudLink>(rig)) {
      hud_ = link->HudParts();
    } else {
      hud_ = HudByName(rig);
    }
  }
  MoveJoystick = hud_.MoveJoystick;
  RotationJoystick = hud_.RotationJoystick;
  ButtonVehicleUse = hud_.ButtonVehicleUse;
}

PlayerNet* NetOf(engine::GameObject* object) {
  if (!object) return nullptr;
  for (auto& c : object->components()) {
    if (auto* net = dynamic_cast<PlayerNet*>(c.get())) return net;
  }
  return nullptr;
}

// The fallback for a rig without PlayerHudLink. Parts that are not found stay null, which
// SetButtonShown and ButtonShown accept.
PlayerHudParts HudByName(engine::GameObject* rig) {
  PlayerHudParts p;
  if (!rig) return p;
  auto find = [rig](const char* name) -> engine::GameObject* {
    engine::Transform* t = rig->transform().FindDeep(name);
    return t ? t->gameObject() : nullptr;
  };
  auto joystick = [&](const char* name) -> engine::Joystick* {
    engine::GameObject* o = find(name);
    return o ? o->GetComponent<engine::Joystick>() : nullptr;
  };
  p.MoveJoystick = joystick("MoveJoystick");
  p.RotationJoystick = joystick("RotationJoystick");
  p.ButtonJump = find("ButtonJump");
  p.ButtonCrouch = find("ButtonCrouch");
  p.ButtonPunch = find("ButtonPunch");
  p.ButtonVehicleUse = find("ButtonVehicleUse");
  p.ButtonMedicine = find("ButtonMedicine");
  if (engine::GameObject* t = find("TextNumberRounds")) p.TextNumberRounds = t->GetComponent<engine::Text>();
  p.TextReload = find("TextReload");
  return p;
}

// Changes the object only when its state differs, so callers may ask for the same state every
// frame. A null button is ignored.
void PlayerController::SetButtonShown(engine::GameObject* button, bool shown) {
  if (button && button->activeSelf() != shown) button->SetActive(shown);
}

bool PlayerController::ButtonShown(engine::GameObject* button) const { return button && button->activeSelf(); }

// --- start-up ---

void PlayerController::Start() {
  myTransform = &transform();
  engine::GameObject* self = gameObject();
  FindAnimatorAndAudio();
  // References that are already set are kept; the entity is searched only for the empty ones.
  if (!controller) controller = self->GetComponent<engine::CharacterController>();
  if (!ragdoll) ragdoll = self->GetComponent<engine::RagdollSwitch>();
  if (!ControllerButton_scr) ControllerButton_scr = self->GetComponent<ControllerButton>();
  if (!_SyncPlayer) {
    for (auto& c : self->components()) {
      if (dynamic_cast<PlayerNet*>(c.get())) {
        _SyncPlayer = c.get();
        break;
      }
    }
  }
  if (!cam) cam = world().MainCamera();

  // 2. Sounds.
  ClipNoBullets = "Sound/SndNoBullet";
  SndBlowHit = "Sound/Player/SndBlowHit";
  SndWeaponChange = "Sound/Player/SndWeaponChange";
  SndPlayerMove = "Sound/Player/SndMove";
  Snd_Throw = "Sound/Player/Snd_Throw";
  SndJump = "Sound/Player/SndJump";
  SndUseNedical = "Sound/UseMedical";
  CheckSounds();

  // 3. The capsule as built, so a crouch can be undone.
  if (controller) {
    // Move writes these two values back when the player stands up, so they must be read before any
    // crouch changes the capsule.
    CharCenterY = controller->center().y;
    CharHeight = controller->height();
  }
  walkSpeedStart = MaxWalkSpeed;
  GunReload = false;
  if (WeaponBone) StartRotWeaponBone = WeaponBone->transform().localRotation();
  if (BoneAbdomen) boneAbdomenRest_ = BoneAbdomen->transform().localRotation();

  // 4. One magazine and one carried weapon per slot, the fists included.
  TotalTypeWeapon = kWeaponTypeCount;
  // One element more than the weapon count, so that a weapon ID indexes the list directly and 0 is
  // left for the fists.
  inStockWeapon.assign(static_cast<size_t>(TotalTypeWeapon) + 1, 0);
  rounds_store_select_gun.assign(static_cast<size_t>(TotalTypeWeapon) + 1, 0);
  // The baseline for the first WatchHealth: a first reading of 100 changes nothing, while one of
  // 70 counts as a loss of 30 and plays the hit.
  CurrentHPTemp = 100;
}

// 1 and 5 of the start-up, at the first update: the HUD and the vehicle switch on the camera rig
// belong to the local player alone. Every player entity starts a PlayerController, and another
// device's copy is switched off by its networked player during that same start-up, before any
// update; wiring it here keeps such a copy from taking over the HUD text or the switch's buttons.
void PlayerController::WireRig() {
  rigWired_ = true;
  RefreshHud();
  if (engine::GameObject* rig = Rig()) {
    for (auto& c : rig->components()) {
      if (dynamic_cast<VehicleSwitchLink*>(c.get())) {
        SwitchingVP_scr = c.get();
        break;
      }
    }
  }
  if (VehicleSwitchLink* vs = VehicleSwitch()) vs->SetControllerButton(ControllerButton_scr.Get());
  ShowNumberRounds();
}

// --- the main update ---

void PlayerController::WatchHealth(int hp) {
  // The rest runs only when health changes, so the hit reaction and the death steps are not
  // repeated every frame.
  if (hp == CurrentHPTemp) return;
  if (hp < CurrentHPTemp) {
    // Only a single loss above 40 knocks the body down: 100 to 59 is 41 and does, 100 to 60 is 40
    // and does not. CurrentHPTemp must still hold the old value here.
    if (CurrentHPTemp - hp > 40) TakeOnOffRagdoll(true);
    AnimPlay("PlayerHit");
    PlayFootStepAudio(4);
  }
  CurrentHPTemp = hp;
  bool medicine = PlayerPrefs::Of(world()).GetInt(KeyItemPurchased(1)) >= 1 && CurrentHPTemp <= 99;
  SetButtonShown(hud_.ButtonMedicine, medicine);
  // Death forgets the nearby vehicle and hides its button here, because Update returns before
  // SearchVehicle once health is below 1.
  if (CurrentHPTemp < 1) {
    VehicleObj = nullptr;
    _SyncCar = nullptr;
    SetButtonShown(ButtonVehicleUse.Get(), false);
    TakeOnOffRagdoll(true);
  }
}

void PlayerController::RescueFromBelowWorld() {
  if (InVehicle()) return;
  engine::Transform& body = transform();
  engine::RigidBody* hips = RigidPlayerMesh.Get();
  bool hipsBelow = hips && hips->transform().position().y < -5;
  // Either the hips or the entity below -5 is enough, as a ragdoll's hips can fall while the
  // entity stays where it was.
  if (!hipsBelow && body.position().y >= -5) return;
  Vec3 p = body.position();
  float h = 0;
  engine::RaycastHit hit;
  // The ray starts at height 50 and reaches down 60, to -10. Ground at 2 puts the body at 2.3
  // after the lift below; with no hit h stays 0 and the body lands at 0.3.
  if (engine::Physics::Raycast(world(), Vec3(p.x, 50, p.z), engine::kDown, hit, 60, kGroundMask)) h = hit.point.y;
  h += 0.3f;
  if (hips) {
    Vec3 lp = hips->transform().localPosition();
    hips->transform().SetLocalPosition(Vec3(lp.x, h, lp.z));
  }
  body.SetPosition(Vec3(p.x, h, p.z));
}

// The order matters. Health comes first because it can start the ragdoll, and the rescue stands
// before the death return so that a dead body is lifted back too. Without a networked player hp
// equals CurrentHPTemp, so WatchHealth sees no change.
void PlayerController::Update() {
  if (!rigWired_) WireRig();
  PlayerNet* net = Net();
  int hp = net ? net->CurrentHP() : CurrentHPTemp;
  ControllerButton* buttons = ControllerButton_scr.Get();
  double now = Now();

  // 1-3. Health, rescue, death.
  WatchHealth(hp);
  RescueFromBelowWorld();
  if (hp < 1) return;

  // 4.
  PlayerRagdoll();

  // 5-6. Input; moving lowers a raised weapon and ends the fist pose soon.
  if (!AITest) {
    // The stick's x and z become the x and y of input. With AITest on, input is left as it was set
    // elsewhere; with no stick it is zero.
    engine::Joystick* stick = MoveJoystick.Get();
    Vec3 d = stick ? stick->inputDirection() : Vec3(0);
    input = Vec2(d.x, d.z);
  }
  if (!IsZero(input)) {
    if (TakesAim) ImageEnemyTarget_null(4);
    TakesAim = false;
    if (AnimGetInt("FightAttack") != 0) {
      AnimSetInt("FightAttack", 0);
      // Set once, as FightAttack is now 0 and the next frame skips this block. Half a second later
      // step 10 clears Punch_id, and walking in step 7 waits for that.
      TimeResetPunchId = static_cast<float>(now + 0.5);
    }
  }

  // 7. Walking.
  if (FireRateTemp <= 0 && Punch_id == 0 && !InVehicle()) {
    Move(input);
    // The larger axis decides, so a stick at (0.3, -0.8) gives 0.8. Move above still used the
    // value of the frame before.
    animationSpeedPercent = std::max(std::fabs(input.x), std::fabs(input.y));
  }

  // 8.
  UpdateLayers();

  // 9. Fists.
  bool punchHeld = buttons && buttons->PunchKey;
  // PlayerPunch keeps a held button from calling Fight again while it is set.
  if (!StopMove && IsZero(input) && IDWeapon == 0 && punchHeld && !PlayerPunch) {
    animationSpeedPercent = 0;
    Fight();
  }

  // 10. Combo reset.
  if (TimeResetPunchId <= now) {
    Punch_id = 0;
    if (AnimGetInt("FightAttack") != 0) AnimSetInt("FightAttack", 0);
  }

  // 11. Weapon change.
  if (!StopMove && !GunReload && buttons && buttons->SelectWeapon && !InVehicle()) SelectWeapon();

  // 12.
  UpdateAimPoint();

  // 13. Trigger: the Punch button fires while a weapon is selected and the joystick is released.
  if (IsZero(input) && punchHeld && IDWeapon > 0 && FireRateTemp <= 0) Fire();

  // 14. Shot cooldown; Move keeps turning toward the aim point and applies gravity meanwhile.
  if (FireRateTemp > 0) {
    Vec3 w = transform().TransformDirection(PointLookWeapon);
    Vec2 dir(w.x, w.y);
    // Move skips its turning step for a zero direction, so an empty one is replaced by straight
    // ahead.
    if (IsZero(dir)) dir = Vec2(0, 1);
    Move(dir);
    // Until this reaches zero or below, step 7 does not walk and step 13 does not fire.
    FireRateTemp -= Dt();
  }

  // 15-17.
  TapToLower();
  SearchVehicle();
  EnterOrLeaveVehicle();
}

// Picks a target weight for layer 1 (fists) and layer 2 (weapon) and moves each toward it at 3 per
// second, so a full change from 0 to 1 takes a third of a second. Ragdolling sends both to 0.
void PlayerController::UpdateLayers() {
  float step = 3.0f * Dt();
  bool still = IsZero(input);
  float fists = (Punch_id != 0 && still && !StopMove) ? 1.0f : 0.0f;
  float weapon;
  if (IDWeapon <= 0 || StopMove) {
    weapon = 0;
  } else if (GunReload) {
    weapon = 0.9f;
  } else if (!still) {
    // On the move, weapons 1 and 2 give up the layer entirely, while higher IDs keep half of it.
    weapon = IDWeapon <= 2 ? 0.0f : 0.5f;
  } else {
    weapon = LookAtTarget ? 1.0f : 0.25f;
  }
  AnimSetLayerWeight(1, engine::MoveTowards(AnimGetLayerWeight(1), fists, step));
  AnimSetLayerWeight(2, engine::MoveTowards(AnimGetLayerWeight(2), weapon, step));
}

void PlayerController::UpdateAimPoint() {
  if (IDWeapon > 0 && TakesAim) {
    if (engine::GameObject* c = cam.Get()) {
      // The aim point is 5 units in front of the camera and is renewed every frame while a weapon
      // is raised.
      PointLookWeapon = c->transform().position() + 5.0f * c->transform().forward();
    }
    if (LookAtTarget) {
      PointLookWeaponTemp = PointLookWeapon;
    } else if (PointLookWeaponTemp.x != 0) {
      PointLookWeaponTemp = Vec3(0);
    }
    return;
  }
  // A non-zero x marks a point as set, so this cleanup runs once after aiming ends and not on
  // every frame.
  if (PointLookWeapon.x != 0) {
    PointLookWeapon = Vec3(0);
    PointLookWeaponTemp = Vec3(0);
    TakesAim = false;
  }
  // The Jump button's visibility tells which set is showing, so each call below is made only when
  // the set has to change: a combo hides Jump and Crouch but leaves Punch, and its end brings them
  // back.
  bool jumpShown = ButtonShown(hud_.ButtonJump);
  if (Punch_id != 0 && jumpShown) ImageEnemyTarget_null(2);
  if (Punch_id == 0 && !jumpShown && hud_.ButtonJump) ImageEnemyTarget_null(4);
}

void PlayerController::TapToLower() {
  if (!TakesAim) return;
  const engine::Input& in = world().input();
  if (in.GetKeyDown("Mouse0")) pos_touch = in.pointerPosition();
  if (in.GetKeyUp("Mouse0")) {
    Vec2 p = in.pointerPosition();
    // A tap is a release less than 10 from where the press began, in the left three quarters of
    // the screen. On a screen 1000 wide, a release at x 700 can lower the weapon and one at 800
    // cannot; a longer drag leaves it raised.
    if (p.x < 0.75f * in.screenSize().x && glm::length(p - pos_touch) < 10.0f) {
      ImageEnemyTarget_null(4);
      TakesAim = false;
    }
  }
}

// Works in stages, one branch per frame: find an object, drop it once it is more than 3 away, else
// resolve its networked vehicle. The use button appears only after the last stage, so a shown
// button means that VehicleObj and _SyncCar were both set.
void PlayerController::SearchVehicle() {
  VehicleSwitchLink* vs = VehicleSwitch();
  bool inVehicle = InVehicle();
  if (!StopMove && !inVehicle && controller && controller->enabled()) {
    Vec3 pos = transform().position();
    if (!VehicleObj) {
      if (Now() > TimeNewSearchVehicle) {
        for (const engine::RaycastHit& hit :
             engine::Physics::SphereCastAll(world(), pos, 3, engine::kUp, 0, kVehicleSearchMask)) {
          engine::GameObject* o = hit.gameObject();
          if (o && engine::Distance(o->transform().position(), pos) < 99) {
            VehicleObj = o;
            break;
          }
        }
        // Searches are at least a second apart while nothing is found. The button is hidden even
        // after a hit, because the new object has no networked vehicle yet.
        TimeNewSearchVehicle = static_cast<float>(Now() + 1);
        SetButtonShown(ButtonVehicleUse.Get(), false);
      }
    } else if (engine::Distance(VehicleObj->transform().position(), pos) > 3) {
      // Both references go together; a _SyncCar kept from the old object would stop the next one
      // from being resolved.
      VehicleObj = nullptr;
      _SyncCar = nullptr;
      SetButtonShown(ButtonVehicleUse.Get(), false);
    } else if (!_SyncCar) {
      engine::Component* car = vs ? vs->NetworkedVehicle(VehicleObj.Get()) : nullptr;
      if (car) {
        _SyncCar = car;
        // A destroyed vehicle is still remembered in _SyncCar, so it is not looked up again every
        // frame, but its button stays hidden.
        if (!vs->VehicleDestroyed(car)) SetButtonShown(ButtonVehicleUse.Get(), true);
      }
    }
  } else if (!inVehicle && ButtonShown(ButtonVehicleUse.Get())) {
    // On foot but ragdolled, or with the controller off, the player cannot be offered a vehicle.
    SetButtonShown(ButtonVehicleUse.Get(), false);
  }
}

void PlayerController::EnterOrLeaveVehicle() {
  ControllerButton* buttons = ControllerButton_scr.Get();
  VehicleSwitchLink* vs = VehicleSwitch();
  if (!VehicleObj || !_SyncCar || !buttons || !buttons->VehileUse || !vs) return;
  if (vs->VehicleUse()) {
    vs->LeaveVehicle(_SyncCar.Get());
  } else {
    PlayerNet* net = Net();
    vs->EnterVehicle(VehicleObj.Get(), _SyncCar.Get(), net ? net->PlayerEntityName() : gameObject()->name());
    if (IDWeapon > 0) {
      // The weapon in hand must be saved before IDWeapon is overwritten for the SelectWeapon call.
      IDWeaponTemp = IDWeapon;
      IDWeapon = 99;
      SelectWeapon();
    }
  }
  buttons->VehileUse = false;
}

// --- walking ---

float PlayerController::GetModifiedSmoothTime(float smoothTime) const {
  // On the ground the time is unchanged. In the air it is divided by airControlPercent, so 0.1 at
  // 0.5 becomes 0.2 and the response slows; 0 would divide by zero, so it gives FLT_MAX and speed
  // and heading barely change.
  if (Grounded()) return smoothTime;
  if (airControlPercent == 0) return FLT_MAX;
  return smoothTime / airControlPercent;
}

// Stance comes first because it sets the MaxWalkSpeed that PlayerGravity uses, then turning, then
// the motion itself, and last the landing test. inputDir only steers; the speed comes from
// animationSpeedPercent.
void PlayerController::Move(Vec2 inputDir) {
  float dt = Dt();
  // 1. A ragdoll only collects fall damage.
  if (StopMove) {
    // This branch leaves velocityY as it is, so a body that went down faster than 8 gathers 25
    // damage per second: half a second adds 12.5.
    if (velocityY < -8) DamageFromFall += 25.0f * dt;
    return;
  }
  ControllerButton* buttons = ControllerButton_scr.Get();
  bool crouchKey = buttons && buttons->CrouchKey;

  // 2. Standing (raising a weapon ends a crouch).
  if (!crouchKey || TakesAim) {
    // JumpKey stays set through the flight, but Jump does nothing off the ground, and BendJump
    // blocks a second jump during the landing recovery.
    if (buttons && buttons->JumpKey && BendJump == 0) Jump();
    AnimDampFloat("speedPercent", animationSpeedPercent, speedSmoothTime, 2.0f * dt);
    // A MaxWalkSpeed other than the starting one marks a crouch still to be undone, so the capsule
    // is restored once. The landing recovery lowers the speed too, which is why BendJump must be
    // 0.
    if (MaxWalkSpeed != walkSpeedStart && BendJump == 0) {
      AnimSetFloat("speedCrouch", 0);
      MaxWalkSpeed = walkSpeedStart;
      if (controller) {
        controller->SetCenter(Vec3(0, CharCenterY, 0));
        controller->SetHeight(CharHeight);
      }
      SetButtonShown(hud_.ButtonJump, true);
      SetButtonShown(hud_.ButtonPunch, true);
    }
    // Reached with the flag set only when a raised weapon ends the crouch. Step 3 reads the flag
    // afresh, so it is skipped in this same frame.
    if (buttons && buttons->CrouchKey) buttons->CrouchKey = false;
  }

  // 3. Crouched.
  if (buttons && buttons->CrouchKey) {
    // The clamp keeps the value above zero at rest: 0.02 gives 0.045, a full stick 2.25.
    AnimDampFloat("speedCrouch", 2.25f * engine::Clamp(animationSpeedPercent, 0.02f, 1.0f), speedSmoothTime, dt);
    // The speed of 2 doubles as the mark that the crouch has been applied, so the capsule is not
    // resized every frame.
    if (MaxWalkSpeed != 2) {
      AnimSetFloat("speedPercent", 0);
      MaxWalkSpeed = 2;
      if (controller) {
        controller->SetCenter(Vec3(0, 0.57f, 0));
        controller->SetHeight(0.96f);
      }
      SetButtonShown(hud_.ButtonJump, false);
      SetButtonShown(hud_.ButtonPunch, false);
    }
  }

  // 4. Turning, relative to the camera's yaw.
  if (!IsZero(inputDir)) {
    float camYaw = cam ? cam->transform().eulerAngles().y : 0.0f;
    // Stick up (0, 1) is angle 0, the way the camera faces; stick right (1, 0) is 90, so with the
    // camera at 30 the target is 120.
    float target = std::atan2(inputDir.x, inputDir.y) * 57.29578f + camYaw;
    // A combo or shot cooldown stops the stick from steering. With a weapon out and LookAtTarget
    // false, the body turns toward the aim point instead.
    if (Punch_id == 0 && FireRateTemp <= 0) {
      float yaw = transform().eulerAngles().y;
      yaw = engine::SmoothDampAngle(yaw, target, turnSmoothVelocity, GetModifiedSmoothTime(turnSmoothTime), dt);
      transform().SetEulerAngles(Vec3(0, yaw, 0));
    } else if (!LookAtTarget && IDWeapon > 0) {
      TurnTowardAimPoint(8);
    }
    if (!PlayerPunch && currentSpeed > 0 && Grounded()) PlayFootStepAudio(0);
  }

  // 5.
  PlayerGravity();

  // 6-7. Landing recovery, or a long fall.
  if (Grounded()) {
    // Otherwise gravity would pile up while standing and the first step off a ledge would start at
    // a high falling speed. A jump has already been applied by PlayerGravity above.
    velocityY = 0;
    // Jump writes only the animator's value; the member BendJump receives it here, on landing. At
    // 5 per second a value of 1 takes 0.2 s to run out and 0.1 takes 0.02 s, with walking held to
    // 1 and JumpKey kept until then.
    float bend = AnimGetFloat("BendJump");
    if (bend != 0) {
      MaxWalkSpeed = 1;
      BendJump = engine::MoveTowards(bend, 0, 5.0f * dt);
      AnimSetFloat("BendJump", BendJump);
      PlayFootStepAudio(5);
      if (BendJump == 0) {
        MaxWalkSpeed = walkSpeedStart;
        if (buttons) buttons->JumpKey = false;
      }
    }
  } else if (velocityY < -8 && !StopMove) {
    TakeOnOffRagdoll(true);
  }
}

void PlayerController::PlayerGravity() {
  float dt = Dt();
  // Stick values up to 0.15 count as standing. Above that the target scales with the limit: 0.5 at
  // a limit of 2 gives 1.
  float targetSpeed = animationSpeedPercent > 0.15f ? MaxWalkSpeed * animationSpeedPercent : 0.0f;
  currentSpeed = engine::SmoothDamp(currentSpeed, targetSpeed, speedSmoothVelocity,
                                    GetModifiedSmoothTime(speedSmoothTime), dt);
  velocityY += dt * gravity;
  if (!controller || !controller->enabled()) return;
  Vec3 motion = (transform().forward() * currentSpeed + engine::kUp * velocityY) * dt;
  controller->Move(motion);
  Vec3 v = controller->velocity();
  // Takes back the horizontal speed really reached, so a body stopped by a wall does not keep its
  // running speed. The vertical part is left out.
  currentSpeed = std::sqrt(v.x * v.x + v.z * v.z);
}

void PlayerController::Jump() {
  if (!Grounded()) return;
  // The take-off speed sets how long the landing recovery lasts; the lower bound of 0.1 keeps it
  // above zero, so a standing jump also reaches the code that clears JumpKey.
  AnimSetFloat("BendJump", engine::Clamp(currentSpeed, 0.1f, 1.0f));
  // The take-off speed that just reaches jumpHeight: gravity -12 and height 1.5 give the root of
  // 36, which is 6. Gravity must be negative, or the root has a negative argument.
  velocityY = std::sqrt(-2.0f * gravity * jumpHeight);
}

// --- buttons and sounds ---

void PlayerController::ImageEnemyTarget_null(int id) {
  // Switches whole sets of on-foot buttons: 2 leaves Punch as it is for a fist fight, 3 hides all
  // three, 4 shows them again, and other numbers do nothing.
  switch (id) {
    case 2:
      SetButtonShown(hud_.ButtonJump, false);
      SetButtonShown(hud_.ButtonCrouch, false);
      break;
    case 3:
      SetButtonShown(hud_.ButtonJump, false);
      SetButtonShown(hud_.ButtonPunch, false);
      SetButtonShown(hud_.ButtonCrouch, false);
      break;
    case 4:
      SetButtonShown(hud_.ButtonJump, true);
      SetButtonShown(hud_.ButtonPunch, true);
      SetButtonShown(hud_.ButtonCrouch, true);
      break;
    default:
      break;
  }
}

void PlayerController::PlayFootStepAudio(int id) {
  engine::AudioSource* source = PlayerAction.Get();
  switch (id) {
    case 0:
      // The factor grows with speed: standing gives 1, a speed of 4 gives 1.34.
      PlayOnSource(source, SndPlayerMove, 1.0f + 0.085f * currentSpeed, true);
      break;
    case 1:
      PlayOnSource(source, SndBlowHit, 1, false);
      break;
    case 2:
      PlayOnSource(source, SndWeaponChange, 1, false);
      break;
    case 3:
      PlayOnSource(source, Snd_Throw, 1, false);
      break;
    case 4:
      // An empty list would give an upper bound of -1 and no clip to index, so the hit stays
      // silent.
      if (!SndHitPlayer.empty()) {
        int i = world().random().Range(0, static_cast<int>(SndHitPlayer.size()) - 1);
        PlayOnSource(source, SndHitPlayer[static_cast<size_t>(i)], 1, false);
      }
      break;
    case 5:
      PlayOnSource(source, SndJump, 1, true);
      break;
    default:
      break;
  }
}

}  // namespace game
