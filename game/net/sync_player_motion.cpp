// SyncPlayer: transform and pose transmission by the local player, and how the other instances
// follow it: a queue of received positions walked at an estimated speed (smooth), or the last
// value taken at once (snap), chosen by the view's distance and depth in front of the camera.
#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics.h"
#include "game/character/player_controller.h"
#include "game/net/sync_player.h"
#include "game/net/sync_player_ids.h"

namespace game {

namespace ids = sync_player_ids;
namespace layer = engine::physics::layer;

bool SyncPlayer::CheckThreshold(float a, float b, float limit) { return std::fabs(a - b) > limit; }

void SyncPlayer::TransmitTransform() {
  if (!net() || !net()->ClientActive()) return;
  if (_PlayerController && _PlayerController->InVehicle()) return;
  const engine::Transform& t = transform();
  const engine::Vec3 pos = t.position();
  const double now = world().time().time;
  bool sent = false;
  if (engine::Distance(pos, lastPos) > threshold) {
    lastPos = pos;
    CallCommand(ids::CmdProvidePositionToServer, pos);
    sent = true;
  }
  const float yaw = t.eulerAngles().y;
  if (CheckThreshold(yaw, lastRot, thresholdRot)) {
    lastRot = yaw;
    CallCommand(ids::CmdProvideRotationToServer, yaw);
    sent = true;
  }
  if (sent) {
    restResends_ = kRestResends;
    nextRestResend_ = now + kRestResendInterval;
  } else if (restResends_ > 0 && now >= nextRestResend_) {
    // Once the person stands still, where it stands goes out a few more times: the channel may
    // lose any one message, and a standing person sends nothing that would replace it.
    lastPos = pos;
    lastRot = yaw;
    CallCommand(ids::CmdProvidePositionToServer, pos);
    CallCommand(ids::CmdProvideRotationToServer, yaw);
    --restResends_;
    nextRestResend_ = now + kRestResendInterval;
  }
}

void SyncPlayer::TransmitBoneAbdomen() {
  if (!net() || !net()->ClientActive() || !_PlayerController) return;
  const PlayerController& pc = *_PlayerController;
  if (CheckThreshold(pc.BoneAbdomen_x, lastBoneAbdomenX, ThresholdAbdomen)) {
    lastBoneAbdomenX = pc.BoneAbdomen_x;
    CallCommand(ids::CmdBoneAbdomenX, pc.BoneAbdomen_x);
  }
  if (CheckThreshold(pc.BoneAbdomen_y, lastBoneAbdomenY, ThresholdAbdomen)) {
    lastBoneAbdomenY = pc.BoneAbdomen_y;
    CallCommand(ids::CmdBoneAbdomenY, pc.BoneAbdomen_y);
  }
  const engine::Vec3 p = pc.PointLookWeaponTemp;
  const engine::Vec3 d = p - LastSyncPointLookWeapon;
  if (std::fabs(d.x) > ThresholdAbdomen || std::fabs(d.y) > ThresholdAbdomen || std::fabs(d.z) > ThresholdAbdomen) {
    LastSyncPointLookWeapon = p;
    CallCommand(ids::CmdPointLookWeaponPosition, p);
  }
}

namespace {

// The follow speed at which a remote body shows its full running pace (metres per second).
constexpr float kRunSpeed = 6.0f;

// The yaw-only rotation the owner reported.
engine::Quat YawRotation(float yaw) { return engine::Euler(0, yaw, 0); }

// Normalised linear blend of two rotations (the shorter way round).
engine::Quat Nlerp(engine::Quat a, engine::Quat b, float t) {
  if (t > 1) t = 1;
  if (t < 0) t = 0;
  const float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  if (dot < 0) b = engine::Quat(-b.w, -b.x, -b.y, -b.z);
  engine::Quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
  return engine::Normalize(q);
}

}  // namespace

// The receipt side of syncPos: the checks and the store, then the queue of a smooth view.
void SyncPlayer::SyncPositionReceived(const engine::Vec3& latestPos) {
  if (!net() || !net()->ClientActive() || isLocalPlayer()) {
    SyncPositionValues(latestPos);  // logs the misuse, or ignores the owner's own echo
    return;
  }
  SyncPositionValues(latestPos);
  QueuePosition(latestPos);
}

void SyncPlayer::QueuePosition(const engine::Vec3& latestPos) {
  if (useHistorycallLerping) {
    float sample = engine::Distance(transform().position(), latestPos);
    if (!syncPosSpeed.empty()) sample = (sample + syncPosSpeed.back()) / 2;
    syncPosSpeed.push_back(sample);
    syncPosList.push_back(latestPos);
  } else if (!syncPosList.empty()) {
    syncPosList.clear();
    syncPosSpeed.clear();
  }
}

void SyncPlayer::HistoricalLerpingTransform() {
  engine::Transform& t = transform();
  const float dt = world().time().deltaTime;
  const engine::CharacterController* mover = Mover();
  if (mover && mover->enabled() && !StopSyncTransform) {
    if (!syncPosList.empty()) {
      const engine::Vec3 target = syncPosList.front();
      const float d = engine::Distance(t.position(), target);
      lerpRate = syncPosSpeed.front() / 0.23f;
      if (d < 3) {
        t.SetPosition(engine::MoveTowards(t.position(), target, dt * lerpRate));
      } else {
        t.SetPosition(target);
      }
      PlayerSound(0, lerpRate);
      if (d < closeEnough) {
        syncPosList.erase(syncPosList.begin());
        syncPosSpeed.erase(syncPosSpeed.begin());
      }
    } else {
      // Nothing left to walk to: settle onto the ground below.
      const uint32_t mask = engine::physics::kDefaultQueryMask & ~engine::physics::LayerBit(layer::RemotePlayer) &
                            ~engine::physics::LayerBit(layer::LocalPlayer) &
                            ~engine::physics::LayerBit(layer::Ragdoll);
      engine::RaycastHit hit;
      if (engine::Physics::Raycast(world(), t.position(), engine::Vec3(0, -1, 0), hit, 0.5f, mask)) {
        t.SetPosition(engine::MoveTowards(t.position(), hit.point, dt * 5));
      }
    }
    t.SetRotation(Nlerp(t.rotation(), YawRotation(syncRot.value()), dt * 5));
    // The owner's animation is not on the wire: walk the body at the pace it is following.
    if (engine::Animator* a = BodyAnimator()) {
      const float pace = syncPosList.empty() ? 0.0f : std::min(lerpRate / kRunSpeed, 1.0f);
      a->SetFloat("speedPercent", pace, 0.1f, dt);
    }
    return;
  }
  if (!StopSyncTransform) return;  // collider off, following on: nothing to do
  if (syncPosList.size() >= 2) {
    // Paused: thin the queue once per frame, dropping every second entry from the oldest and
    // always keeping the newest.
    for (size_t i = 0; i + 1 < syncPosList.size(); ++i) {
      syncPosList.erase(syncPosList.begin() + static_cast<std::ptrdiff_t>(i));
      syncPosSpeed.erase(syncPosSpeed.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void SyncPlayer::OrdinaryLerping() {
  const engine::CharacterController* mover = Mover();
  if (!mover || !mover->enabled() || StopSyncTransform) return;
  engine::Transform& t = transform();
  const engine::Quat rot = YawRotation(syncRot.value());
  // Unchanged values are not written again: every write moves the body's colliders in physics.
  if (t.position() == syncPos.value() && t.rotation() == rot) return;
  t.SetPositionAndRotation(syncPos.value(), rot);
}

void SyncPlayer::ChooseFollowMode() {
  if (!cameraPlayer) return;  // no camera: keep the current mode
  const engine::Transform& cam = cameraPlayer->transform();
  const engine::Vec3 pos = transform().position();
  const float z = cam.InverseTransformPoint(pos).z;
  const float d = engine::Distance(pos, cam.position());
  useHistorycallLerping = !(d > 130 || (d > 10 && z < 5));
}

void SyncPlayer::CrouchCollider() {
  engine::CharacterController* c = Mover();
  if (!c) return;
  const engine::Animator* a = BodyAnimator();
  const bool crouch = a && a->IsCurrentState(0, "BlendCrouch");
  if (crouch) {
    if (c->height() != 0.96f) {
      c->SetCenter(engine::Vec3(0, 0.57f, 0));
      c->SetHeight(0.96f);
    }
  } else if (c->height() != CharHeight) {
    c->SetCenter(engine::Vec3(0, CharCenterY, 0));
    c->SetHeight(CharHeight);
  }
}

void SyncPlayer::BoneAbdomenTransform() {
  if (!BoneAbdomen) return;
  const float x = SyncBoneAbdomenX.value(), y = SyncBoneAbdomenY.value();
  if (!(std::fabs(x) > 1 || std::fabs(y) > 1)) return;
  engine::Transform& bone = BoneAbdomen->transform();
  const engine::Vec3 e = bone.eulerAngles();
  bone.SetRotation(engine::Euler(e.x + x, e.y + y, e.z));
}

}  // namespace game
