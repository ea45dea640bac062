// SyncPlayer: the per-frame order of every instance, the creation steps that need the scene, and
// what the other instances show: the weapon model, the ragdoll with its 2 s recovery, the sounds,
// the torso bend after animation, the hand targets and the server's body colour.
#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/ragdoll_switch.h"
#include "engine/visual/camera.h"
#include "engine/visual/figure.h"
#include "engine/visual/name_plate.h"
#include "engine/visual/shape_visual.h"
#include "game/character/look_at.h"
#include "game/character/player_controller.h"
#include "game/foundation/weapon_parameters.h"
#include "game/net/chat_game.h"
#include "game/net/sync_player.h"
#include "game/ui/interface_links.h"
#include "game/ui/ui_element.h"

namespace game {

namespace {

template <class T>
void DisableAllIn(engine::GameObject* root) {
  for (T* c : root->GetComponentsInChildren<T>(true)) c->SetEnabled(false);
}

template <class T>
T* Own(engine::Ref<T>& cached, const engine::GameObject* o) {
  if (!cached) cached = o->GetComponent<T>();
  return cached.Get();
}

}  // namespace

engine::CharacterController* SyncPlayer::Mover() const { return Own(mover_, gameObject()); }
engine::Animator* SyncPlayer::BodyAnimator() const { return Own(animator_, gameObject()); }
engine::RagdollSwitch* SyncPlayer::Ragdoll() const { return Own(ragdoll_, gameObject()); }

void SyncPlayer::StartNetworked() {
  networkedStarted_ = true;
  RegisterStateCalls();
  syncPos.SetHook([this](const engine::Vec3& p) { SyncPositionReceived(p); });
  if (isServer()) SelectColorMesh();
  if (isServer() && !isClient()) {
    // A dedicated server neither sees nor hits bodies (hits are judged on the shooter's device and
    // arrive by name): its copies keep only the capsule, so physics does not move every limb.
    for (engine::RigidBody* limb : gameObject()->GetComponentsInChildren<engine::RigidBody>()) limb->SetEnabled(false);
    for (engine::Collider* c : gameObject()->GetComponentsInChildren<engine::Collider>()) {
      if (c->gameObject() != gameObject()) c->SetEnabled(false);
    }
    // Nor does it show anything: no name plate, no posing of a body nobody sees, no sounds. No
    // rule of the game reads these on the server (the crouch test reads a remote view's animator,
    // on clients only).
    DisableAllIn<Look_at>(gameObject());
    DisableAllIn<engine::NamePlate>(gameObject());
    DisableAllIn<engine::Figure>(gameObject());
    DisableAllIn<engine::Animator>(gameObject());
    DisableAllIn<engine::AudioSource>(gameObject());
  }
  if (isClient() && !isLocalPlayer()) {
    // Another player's view: its animated limbs sit inside its capsule, which this device's shots,
    // punches and blasts meet first, and a hit on a limb names no one. They join physics only while
    // the ragdoll is shown, so physics does not re-pose five bodies of every view each step.
    if (engine::RagdollSwitch* ragdoll = Ragdoll()) ragdoll->SetLimbsOnlyWhileOn(true);
  }
  _chatGame = world().FindObjectOfType<ChatGame>();
  if (PlayerController* pc = _PlayerController.Get()) {
    BoneAbdomen = pc->BoneAbdomen;
    WeaponBone = pc->WeaponBone;
    PlayerAction = pc->PlayerAction;
    vehicleSwitcher = pc->SwitchingVP_scr;
  }
  if (WeaponBone) StartRotWeaponBone = WeaponBone->transform().localRotation();
  if (isLocalPlayer()) {
    // The world's HUD shows this character (and its health through the character's PlayerNet).
    if (UI_element* hud = InterfaceLinks::Of(world()).hud) hud->SetLocalPlayer(_PlayerController.Get());
  } else {
    if (auto* cam = world().FindObjectOfType<engine::Camera>()) cameraPlayer = cam->gameObject();
    if (auto* c = gameObject()->GetComponent<engine::CharacterController>()) {
      CharCenterY = c->center().y;
      CharHeight = c->height();
    }
  }
  TimeRepeatActiveRagdoll = world().time().time;
  PlayerDieTemp = false;
}

void SyncPlayer::Update() {
  if (!networkedStarted_) StartNetworked();
  if (isLocalPlayer()) {
    if (net()) letensy = static_cast<int32_t>(net()->client().RoundTripMs());
    if (UI_element* hud = InterfaceLinks::Of(world()).hud) hud->Latency = letensy;
    TransmitTransform();
    TransmitBoneAbdomen();
    TransmitWeaponShoting();
    TransmitOptionsPlayer();
    ChecHPPlayer();
    DetectVehicles();
    return;
  }
  if (recoveryEnd_ >= 0 && world().time().time >= recoveryEnd_) {
    // The ragdoll has had its time to settle: follow the owner again, weapon hand as it was.
    recoveryEnd_ = -1;
    StopSyncTransform = false;
    if (WeaponBone) WeaponBone->transform().SetLocalRotation(StartRotWeaponBone);
  }
  if (useHistorycallLerping) {
    HistoricalLerpingTransform();
  } else {
    OrdinaryLerping();
  }
  InstWeaponToPlayer();
  if (isServer()) return;  // the server copy only snaps and keeps the weapon ids
  ApplicationOptionsPlayer();
  const engine::CharacterController* c = Mover();
  if (SyncActiveRagdoll.value() || RagdollShown() || !c || !c->enabled() || StopSyncTransform) return;
  ChooseFollowMode();
  CrouchCollider();
}

void SyncPlayer::LateUpdate() {
  if (!isLocalPlayer() && useHistorycallLerping) BoneAbdomenTransform();
}

void SyncPlayer::OnAnimatorIK(int layer) {
  if (layer != 0 || isLocalPlayer()) return;
  engine::Animator* a = BodyAnimator();
  if (!a) return;
  const engine::Vec3 look = SyncPointLookWeapon.value();
  if (SyncIdWeapon.value() <= 2 && !(look.x == 0 && look.y == 0 && look.z == 0)) {
    a->SetIKPosition(engine::AvatarIKGoal::RightHand, look);
    a->SetIKPositionWeight(engine::AvatarIKGoal::RightHand, 1);
  }
  if (SyncIdWeapon.value() >= 3 && std::abs(SyncBoneAbdomenX.value()) > 1 && PointLeftHand) {
    const engine::Transform& grip = PointLeftHand->transform();
    a->SetIKPosition(engine::AvatarIKGoal::LeftHand, grip.position());
    a->SetIKRotation(engine::AvatarIKGoal::LeftHand, grip.rotation());
    a->SetIKPositionWeight(engine::AvatarIKGoal::LeftHand, 1);
    a->SetIKRotationWeight(engine::AvatarIKGoal::LeftHand, 1);
  }
}

bool SyncPlayer::RagdollShown() const {
  const engine::RagdollSwitch* r = Ragdoll();
  return r && r->isRagdoll();
}

void SyncPlayer::InstWeaponToPlayer() {
  bool rebuild = false;
  if (IdWeaponTemp != SyncIdWeapon.value()) {
    if (_WeaponParameters) world().Destroy(_WeaponParameters->gameObject());
    _WeaponParameters = nullptr;
    PointLeftHand = nullptr;
    IdWeaponTemp = SyncIdWeapon.value();
    rebuild = IdWeaponTemp > 0;
  }
  if (SyncIdTypeGun.value() == IdTypeGunTemp && SyncIdGun.value() == IdGunTemp && !rebuild) return;
  if (IdWeaponTemp > 0) {
    if (_WeaponParameters) world().Destroy(_WeaponParameters->gameObject());
    _WeaponParameters = nullptr;
    PointLeftHand = nullptr;
    const std::string path =
        "PrefWeapons/weapon_" + std::to_string(SyncIdTypeGun.value()) + "_" + std::to_string(SyncIdGun.value());
    engine::Transform* bone = WeaponBone ? &WeaponBone->transform() : &transform();
    engine::GameObject* model = world().Instantiate(path, bone->position(), bone->rotation());
    if (model) {
      model->transform().SetParent(bone, true);
      _WeaponParameters = model->GetComponent<WeaponParameters>();
      if (_WeaponParameters) PointLeftHand = _WeaponParameters->PointLeftHand;
    } else {
      engine::log::Warning("SyncPlayer: no weapon template " + path + "; the player is shown without one");
    }
  }
  IdTypeGunTemp = SyncIdTypeGun.value();
  IdGunTemp = SyncIdGun.value();
  PlayerSound(1, 1);
}

void SyncPlayer::ApplicationOptionsPlayer() {
  if (!useHistorycallLerping) return;  // snapped views show no ragdoll
  engine::RagdollSwitch* r = Ragdoll();
  if (!r) return;
  if (SyncActiveRagdoll.value() && !r->isRagdoll()) {
    r->SetRagdoll(true);
    StopSyncTransform = true;
    recoveryEnd_ = -1;
  } else if (!SyncActiveRagdoll.value() && r->isRagdoll()) {
    r->SetRagdoll(false);
    recoveryEnd_ = world().time().time + 2;
  }
}

void SyncPlayer::PlayerSound(int idSnd, float speedSnd) {
  if (isServer() && !isClient()) return;  // a dedicated server plays nothing
  engine::AudioSource* source = PlayerAction.Get();
  if (!source) return;
  if (idSnd == 1) {
    source->pitch = 1;
    if (auto clip = engine::LoadAudioClip(world().resources(), SndWeaponChange)) source->PlayOneShot(clip);
    lastSound_ = SndWeaponChange;
  } else if (idSnd == 0) {
    source->pitch = speedSnd * 0.085f + 1;
    if (source->isPlaying()) return;
    if (auto clip = engine::LoadAudioClip(world().resources(), SndPlayerMove)) source->PlayOneShot(clip);
    lastSound_ = SndPlayerMove;
  }
}

void SyncPlayer::SelectColorMesh() {
  // Four body colours; only the server shows its pick (it is not sent).
  static const engine::Vec4 kColours[4] = {
      {0.7f, 0.15f, 0.15f, 1}, {0.15f, 0.55f, 0.2f, 1}, {0.2f, 0.35f, 0.7f, 1}, {0.75f, 0.65f, 0.15f, 1}};
  bodyColour = world().random().Range(0, 3);
  engine::GameObject* body = BoneAbdomen ? BoneAbdomen.Get() : nullptr;
  if (!body && _PlayerController) body = _PlayerController->BoneAbdomen.Get();
  if (!body) return;
  if (auto* v = body->GetComponent<engine::ShapeVisual>()) v->color = kColours[bodyColour];
}

}  // namespace game
