// SyncCarDamage: the damage commands, the smoke and the destruction of a networked vehicle.
// The sounds and wheels of cars that other devices drive are in sync_car_sound.cpp.
#include "game/net/sync_car_damage.h"

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"
#include "engine/net/remote_calls.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll_switch.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicle/axles.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/car_damage.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "engine/vehicle/sound_controller.h"
#include "engine/visual/particle_effect.h"
#include "game/character/camera_behaviour.h"
#include "game/character/player_controller.h"
#include "game/net/game_manager.h"
#include "game/net/sync_car.h"
#include "game/net/sync_car_ids.h"
#include "game/net/sync_player_hp.h"
#include "game/net/sync_vehicle_hp.h"
#include "game/vehicles/destroy_wheel.h"
#include "game/vehicles/switching_vp.h"
#include "game/vehicles/vehicle_info.h"

namespace game {

namespace ids = sync_car_ids;

namespace {
constexpr const char* kExplosion = "PrefEffects/Explosion";
// The comma expression registers the commands during static initialization, so the handlers can be
// known before a vehicle has been constructed; its value only fills the bool.
const bool kDamageCallsRegistered = (SyncCarDamage::RegisterRemoteCalls(), true);
}  // namespace

SyncCarDamage::SyncCarDamage() {
  syncChannel = 0;
  RegisterRemoteCalls();
}

void SyncCarDamage::RegisterRemoteCalls() {
  // The initializer of a static local runs once per process, so the namespace constant and each
  // constructor may call this freely without registering an id twice.
  static const bool done = [] {
    using engine::net::RegisterCommand;
    RegisterCommand<&SyncCarDamage::CmdVehicleShot>(ids::CmdVehicleShot, "CmdVehicleShot", 0);
    RegisterCommand<&SyncCarDamage::CmdPlayerShot>(ids::CmdPlayerShot, "CmdPlayerShot", 0);
    return true;
  }();
  (void)done;
}

void SyncCarDamage::Awake() {
  // Either lookup may come back null. CheckDestroyCar then does nothing, and without health
  // AcceptBlast refuses as if the vehicle had not exploded.
  car_ = gameObject()->GetComponent<SyncCar>();
  hp_ = gameObject()->GetComponent<SyncVehicleHP>();
}

SyncCar* SyncCarDamage::Car() const { return car_.Get(); }

bool SyncCarDamage::ClientRuns() const {
  engine::net::NetSystem* n = net();
  return n && n->ClientActive();
}

bool SyncCarDamage::Destroyed() const { return car_ && car_->VehicleDestroyed; }

void SyncCarDamage::Update() {
  SyncCar* car = Car();
  if (!car) return;
  // setUp_ latches the first frame in which SyncCar is ready. AuthorityObj is read at that moment,
  // so SetUpNotDriven runs at most once and is not repeated if the role changes later.
  if (!setUp_ && car->SetUpDone()) {
    setUp_ = true;
    if (!car->AuthorityObj) SetUpNotDriven();
  }
  if (setUp_ && !car->AuthorityObj) SndVehicle();
  // Called even before the set-up, because the smoke need not wait for it; the destruction step
  // inside makes its own check.
  CheckDestroyCar();
}

// --- commands ---

void SyncCarDamage::CallCmdVehicleShot(const std::string& PlayerID, int _damage) {
  CallCommand(ids::CmdVehicleShot, PlayerID, static_cast<int32_t>(_damage));
}

void SyncCarDamage::CallCmdPlayerShot(const std::string& PlayerID, int _damage) {
  CallCommand(ids::CmdPlayerShot, PlayerID, static_cast<int32_t>(_damage));
}

// What a destroyed vehicle's blast may ask: 0..50 per request, for 10 s, a bounded number.
bool SyncCarDamage::AcceptBlast(const char* what, const std::string& target, int32_t damage) {
  // destroyedAt_ stays -1 until CheckDestroyCar has destroyed the vehicle on this instance, so
  // health at 0 alone is not enough. Destroyed at 100 s, a request at 110 s still passes and one
  // at 110.5 s does not.
  const bool exploded = hp_ && hp_->CurrentHP.value() <= 0;
  const bool inTime = exploded && destroyedAt_ >= 0 && world().time().time - destroyedAt_ <= kRemoveAfter;
  std::string why;
  // The first failing test supplies the logged reason. Both ends of the damage range pass: 0 and
  // 50 are taken, -1 and 51 are refused.
  if (!exploded) why = "the vehicle has not exploded";
  else if (!inTime) why = "the blast is over";
  else if (damage < 0 || damage > kMaxBlastDamage) why = "outside 0.." + std::to_string(kMaxBlastDamage);
  else if (blastRequests_ >= kMaxBlastRequests) why = "too many blast requests";
  if (why.empty()) {
    // Only accepted requests count, and vehicle and player requests share the counter: the 64th
    // passes, the 65th is refused.
    ++blastRequests_;
    return true;
  }
  engine::log::Warning(std::string(what) + ": damage " + std::to_string(damage) + " to \"" + target + "\" from " +
                       gameObject()->name() + ": " + why + "; dropped");
  return false;
}

void SyncCarDamage::CmdVehicleShot(std::string PlayerID, int32_t _damage) {
  // A vehicle naming itself is the shop taking back the previous car; everything else is blast.
  if (PlayerID == gameObject()->name()) {
    // This path does not use up blast requests. It also receives the vehicle's own blast, since
    // BlastDamage may find this vehicle's colliders in its sphere and then sends this vehicle's
    // name.
    if (!AcceptVehicleDamage(PlayerID, _damage)) return;
  } else if (!AcceptBlast("CmdVehicleShot", PlayerID, _damage)) {
    return;
  }
  // A name that matches no vehicle yields null and the request ends here without a log line.
  if (SyncVehicleHP* target = GameManager::Of(world()).GetVehicleHP(PlayerID)) target->TakeDamage(_damage);
}

void SyncCarDamage::CmdPlayerShot(std::string PlayerID, int32_t _damage) {
  // There is no exception for a self-named request here: player damage from a vehicle must pass as
  // blast.
  if (!AcceptBlast("CmdPlayerShot", PlayerID, _damage)) return;
  if (SyncPlayerHP* target = GameManager::Of(world()).GetPlayerHP(PlayerID)) target->TakeDamage(_damage, true);
}

// --- destruction ---

void SyncCarDamage::CheckDestroyCar() {
  SyncCar* car = Car();
  SyncVehicleHP* hp = hp_.Get();
  if (!car || !hp) return;  // without health a vehicle neither smokes nor breaks
  // Read once, so that the smoke and the destruction judge the same value in this frame.
  const int32_t current = hp->CurrentHP.value();
  const bool client = ClientRuns();
  if (client && current < kSmokeBelow && !enableEmission) {
    if (engine::ParticleEffect* smoke = car->SmokeBlack.Get()) {
      smoke->loop = true;
      smoke->Play();
    }
    // Set even when there is no smoke effect, so the lookup is not repeated each frame. Nothing in
    // this step clears it, so health that rises again does not stop the smoke.
    enableEmission = true;
  }
  if (current > 0 || car->VehicleDestroyed) return;
  // Not before the set-up: until then the roles are not known (the blast belongs to the driven
  // instance), and a car the server removed in the frame it made it arrives with health 0 and is
  // gone again at once.
  if (!car->SetUpDone() || gameObject()->destroyPending()) return;
  // Set before the effects, this is what makes the steps below run once. It also stops SyncCar
  // from sending or following the transform, so the wreck is left to physics on each instance.
  car->VehicleDestroyed = true;
  destroyedAt_ = world().time().time;

  if (car->AuthorityObj) {
    // The local player is unseated only if he is using a vehicle and it is this one; a player
    // driving another car must stay in it.
    if (SwitchingVP* sw = car->SwitchingVP_scr.Get(); sw && sw->VehicleUse() && sw->ObjVehileSelect.Get() == gameObject()) {
      sw->GetOffCar();
    }
    BlastDamage();
  }
  if (isServer()) {
    // The driver's health has to be found before CmdGetOffCar, because SyncVehiclePlayer names him
    // only while the seat is taken.
    if (car->driver && !car->SyncVehiclePlayer.value().empty()) {
      if (SyncPlayerHP* driverHp = GameManager::Of(world()).GetPlayerHP(car->SyncVehiclePlayer.value())) {
        driverHp->TakeDamage(kDriverDeath, true);
      }
      car->CmdGetOffCar();  // RpcGetOffCar, GetOffCar, and the seat is empty for late joiners too
    }
    removalStarted_ = true;
    StartCoroutine(RemoveLater());
    // A host is server and client at once, so it goes on to the effects below.
    if (!client) return;  // a dedicated server shows nothing
  }
  if (!client) return;
  EffectCarDesdroy();
  CarDisableComponents(false);
  if (VehicleInfo* info = car->VehicleInfo_scr.Get()) info->ChangeMaterils();
}

engine::Routine SyncCarDamage::RemoveLater() {
  co_await engine::WaitForSeconds(kRemoveAfter);
  // The server may have stopped during the wait, so its state is read again. The delay equals the
  // window in AcceptBlast, so requests are accepted for about as long as the wreck exists.
  if (engine::net::NetSystem* n = net(); n && n->ServerActive()) n->Destroy(gameObject());
}

void SyncCarDamage::BlastDamage() {
  // A separate latch from VehicleDestroyed, because this step is public and can be called without
  // CheckDestroyCar.
  if (blasted_) return;
  blasted_ = true;
  const engine::Vec3 centre = transform().position();
  std::vector<engine::RigidBody*> pushed;
  float u = 0;
  for (engine::Collider* c : engine::Physics::OverlapSphere(world(), centre, kBlastRadius)) {
    engine::GameObject* o = c->gameObject();
    const float d = engine::Distance(centre, o->transform().position());
    // The distance runs to the origin of the collider's object, not to its surface: d = 3.26 gives
    // 17.4, cut to 17. A collider can reach into the sphere with its origin outside; d = 6 gives
    // -10, which AcceptBlast refuses.
    const int damage = static_cast<int>((kBlastRadius - d) * 10);
    if (o->CompareTag("Vehicle")) {
      // Colliders may sit on child objects, while health is looked up by the name of the root. The
      // loop works per collider, so a vehicle with three of them in range is sent three requests.
      engine::GameObject* root = o->transform().root()->gameObject();
      if (c->attachedRigidbody()) {
        if (auto* body = root->GetComponent<engine::RigidBody>()) {
          u = body->mass() * 0.5f;
          pushed.push_back(body);
        }
      }
      CallCmdVehicleShot(root->name(), damage);
    } else if (o->CompareTag("Player")) {
      CallCmdPlayerShot(o->name(), damage);
      // Knocked over here at once; the player's own device decides what the others see.
      if (auto* pc = o->GetComponentInParent<PlayerController>(); pc && pc->enabled()) {
        // Several colliders may lead to the same player, so one who is already down is left alone.
        // Characters without an enabled controller take the RagdollSwitch branch.
        if (!pc->Ragdolled()) pc->TakeOnOffRagdoll(true);
      } else if (auto* ragdoll = o->GetComponentInParent<engine::RagdollSwitch>()) {
        ragdoll->SetRagdoll(true);
      }
    }
  }
  for (engine::RigidBody* body : pushed) {
    // The pushes wait for the end of the loop because they share its final u: if the last body
    // weighs 1200, u is 600 and the strength 6000.
    body->AddExplosionForce(u * 10, centre, kBlastRadius, u, engine::ForceMode::Impulse);
  }
}

void SyncCarDamage::EffectCarDesdroy() {
  world().Instantiate(kExplosion, transform().position(), transform().rotation(), gameObject());
  SyncCar* car = Car();
  engine::RigidBody* body = car ? car->myRigidbody.Get() : gameObject()->GetComponent<engine::RigidBody>();
  if (!body) return;
  // Forces do not move a kinematic body, so this must come before AddForce and AddTorque.
  body->SetKinematic(false);
  body->SetUseGravity(true);
  body->SetDrag(0.5f);
  body->SetAngularDrag(0);
  body->AddForce(engine::kUp * kLiftForce);
  body->AddTorque(engine::Vec3(0, 0, -1) * kTipTorque);
}

// With destroy true the driving components are removed and the wheels stay; with false the
// components are only switched off and the wheels are torn off.
void SyncCarDamage::CarDisableComponents(bool destroy) {
  SyncCar* car = Car();
  engine::GameObject* o = gameObject();
  if (car && car->AuthorityObj) {
    engine::Component* parts[] = {o->GetComponent<engine::Drivetrain>(), o->GetComponent<engine::SoundController>(),
                                  o->GetComponent<engine::CarDynamics>(), o->GetComponent<engine::Axles>(),
                                  o->GetComponent<engine::CarDamage>(), o->GetComponent<engine::CarController>()};
    for (engine::Component* c : parts) {
      if (!c) continue;
      if (destroy) world().Destroy(c);
      else c->SetEnabled(false);
    }
  }
  if (destroy) return;
  engine::GameObject* wheels = car ? car->Wheels.Get() : nullptr;
  if (!wheels) return;
  // A copy: each wheel leaves the container as it is torn off.
  std::vector<engine::Transform*> children = wheels->transform().children();
  for (size_t i = 0; i < children.size() && i < 4; ++i) {
    engine::GameObject* wheel = children[i]->gameObject();
    auto* tear = wheel->GetComponent<DestroyWheel>();
    // An existing DestroyWheel is reused, so a wheel does not get a second one.
    if (!tear) tear = wheel->AddComponent<DestroyWheel>();
    tear->DesrtoyWhells();
  }
}

int SyncCarDamage::WheelsAttached() const {
  SyncCar* car = Car();
  engine::GameObject* wheels = car ? car->Wheels.Get() : nullptr;
  // A missing container counts as 0, the same as one whose wheels have all gone.
  return wheels ? wheels->transform().childCount() : 0;
}

}  // namespace game
