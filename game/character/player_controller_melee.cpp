// PlayerController: the fist combo and its hit test, the ragdoll and standing up, fall damage,
// medicine and the respawn request.
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll_switch.h"
#include "engine/physics/rigid_body.h"
#include "game/character/player_controller.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"

namespace game {

using engine::Vec3;

void PlayerController::Fight() {
  TimeResetPunchId = static_cast<float>(Now() + 2);
  if (PlayerPunch) return;
  PlayerPunch = true;
  if (Punch_id == 0) Punch_id = 2;
  AnimSetInt("FightAttack", Punch_id);
  StartCoroutine(endPunch());
  PlayFootStepAudio(3);
  StartCoroutine(Punch());
  Punch_id = Punch_id + 1 > 4 ? 2 : Punch_id + 1;
}

engine::Routine PlayerController::endPunch() {
  co_await engine::WaitForSeconds(0.4f);
  animationSpeedPercent = 0;
  AnimSetInt("FightAttack", 1);
  co_await engine::WaitForSeconds(1.0f);
  PlayerPunch = false;
}

engine::Routine PlayerController::Punch() {
  co_await engine::WaitForSeconds(0.4f);
  engine::Transform& self = transform();
  Vec3 centre = self.position() + engine::kUp;
  for (engine::Collider* c : engine::Physics::OverlapSphere(world(), centre, 1, masklayer)) {
    engine::GameObject* o = c ? c->gameObject() : nullptr;
    if (!o) continue;
    Vec3 local = self.InverseTransformPoint(o->transform().position());
    if (!(local.z > 0) || std::fabs(local.x) > 0.6f) continue;  // behind, level or to the side
    if (o->CompareTag("Player")) {
      if (PlayerNet* net = Net()) net->CallCmdPlayerShot(o->name(), world().random().Range(5, 14));
      PlayFootStepAudio(1);
      co_return;
    }
    if (o->CompareTag("Enemy") || o->CompareTag("Vehicle")) {
      if (o->CompareTag("Enemy")) {
        // Punch_id already points at the next blow: 2 means the one just struck was the third.
        int damage = Punch_id == 2 ? world().random().Range(15, 24) : world().random().Range(5, 14);
        o->transform().root()->gameObject()->SendMessage("ApplyDamage", damage);
      }
      // Vehicles are pushed but take no damage from fists.
      if (engine::RigidBody* body = o->GetComponent<engine::RigidBody>()) {
        body->AddForceAtPosition(self.forward() * body->mass() * 50.0f, o->transform().position(),
                                 engine::ForceMode::Force);
        PlayFootStepAudio(1);
      }
      co_return;
    }
  }
}

void PlayerController::TakeOnOffRagdoll(bool enable) {
  AnimSetFloat("speedPercent", 0);
  TimeGetUpPlayer = static_cast<float>(Now() + 10);
  if (engine::RagdollSwitch* r = ragdoll.Get()) r->SetRagdoll(enable);
  if (enable) {
    StopMove = true;
  } else {
    StartCoroutine(OffStopMove());
  }
}

engine::Routine PlayerController::OffStopMove() {
  co_await engine::WaitForSeconds(2.5f);
  StopMove = false;
  if (engine::GameObject* bone = WeaponBone.Get()) bone->transform().SetLocalRotation(StartRotWeaponBone);
}

void PlayerController::PlayerRagdoll() {
  if (controller && controller->enabled()) return;
  if (InVehicle() || CurrentHPTemp <= 0) return;
  engine::RigidBody* hips = RigidPlayerMesh.Get();
  if (!hips) return;
  double now = Now();
  // 1. Standing up: 10 s after the ragdoll began if it never moved, else 0.3 s after it came to rest.
  if (engine::Magnitude(hips->velocity()) < 0.1f) {
    if (now >= TimeGetUpPlayer) {
      TakeOnOffRagdoll(false);
      TimeGetUpPlayer = static_cast<float>(now + 10);
    }
  } else {
    TimeGetUpPlayer = static_cast<float>(now + 0.3);
  }
  // 2. Fall damage, once the body no longer drops fast: a request naming this player itself.
  if (DamageFromFall != 0 && hips->velocity().y > -3) {
    if (PlayerNet* net = Net()) net->CallCmdPlayerShot(net->PlayerEntityName(), static_cast<int>(DamageFromFall));
    DamageFromFall = 0;
    velocityY = 0;
  }
}

void PlayerController::UseMedicine() {
  int kits = PlayerPrefs::Of(world()).GetInt(KeyItemPurchased(1));
  if (kits < 1) return;
  PlayerPrefs::Of(world()).SetInt(KeyItemPurchased(1), kits - 1);
  if (PlayerNet* net = Net()) net->UseMedicine(-100);
  PlayOneShotOn(PlayerAction.Get(), SndUseNedical);
}

void PlayerController::RespPlayer() {
  if (PlayerNet* net = Net()) net->CallCmdRespawnPlayer();
  StartCoroutine(OffStopMove());
}

}  // namespace game
