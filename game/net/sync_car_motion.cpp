// SyncCar: the per-frame order, the measured motion, the driven instance's transmission and what
// the server accepts of it, the following of the other instances (snap and smooth), the HUD speed
// and health of the driven car, and putting a fallen car back on the ground.
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/visual/camera.h"
#include "game/net/sync_car.h"
#include "game/net/sync_car_ids.h"
#include "game/net/sync_vehicle_hp.h"
#include "game/vehicles/switching_vp.h"

namespace game {

namespace ids = sync_car_ids;
namespace layer = engine::physics::layer;

namespace {
// The ground under a fallen car: everything but vehicles and bodies.
constexpr uint32_t kGroundMask = engine::physics::kDefaultQueryMask &
                                 ~(engine::physics::LayerBit(layer::Vehicle) |
                                   engine::physics::LayerBit(layer::RemoteVehicle) |
                                   engine::physics::LayerBit(layer::LocalPlayer) |
                                   engine::physics::LayerBit(layer::RemotePlayer) |
                                   engine::physics::LayerBit(layer::Ragdoll));

// Slack of the travel check: a reset lifts by 1 m, and positions sent a frame apart may arrive
// together.
constexpr float kTravelSlack = 3;
// Positions that arrive in the same frame have 0 s between them; counting at least 0.25 s keeps
// the allowance from shrinking to the slack alone.
constexpr double kMinTravelTime = 0.25;

bool Finite(const engine::Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
}  // namespace

bool SyncCar::CheckThreshold(const engine::Quat& a, const engine::Quat& b, float limit) {
  return engine::Angle(a, b) > limit;
}

// MeasureMotion goes first because TransmitTransform sends the speed it computes. AuthorityObj and
// hasAuthority() are separate tests: an instance with authority but without AuthorityObj neither
// transmits nor follows.
void SyncCar::Update() {
  engine::net::NetSystem* n = net();
  const bool client = n && n->ClientActive();
  // 1.
  if (client) MeasureMotion();
  if (AuthorityObj) {
    // 2.
    TransmitTransform();
    SpeedAndHpVehicle();
    if (TimeHideButtonRestartCar > 0) {
      // The outer test fails once the time has run out, so the button is shown once per countdown.
      TimeHideButtonRestartCar -= world().time().deltaTime;
      if (TimeHideButtonRestartCar <= 0) {
        if (SwitchingVP* sw = SwitchingVP_scr.Get(); sw && sw->ButtonResetCar) {
          sw->ButtonResetCar->gameObject()->SetActive(true);
        }
      }
    }
    // Comes after the transmission, so a position corrected here goes out in a later frame at the
    // earliest.
    PutBackOnGround();
  } else if (!hasAuthority()) {
    // 3. The server always snaps; a client chooses by distance and view.
    if (client && !isServer()) ChooseFollowMode();
    if (TransformServer) {
      OrdinaryTransform();
    } else {
      LerpingTransform();
    }
  }
}

void SyncCar::MeasureMotion() {
  engine::Transform& t = transform();
  const engine::Vec3 pos = t.position();
  slideSpeed = pos - LastPosSpeed;
  // The previous position seen from the car as it stands now: 0.2 m behind it gives z -0.2 and
  // back -20, so DirMoveCar is 1. A car that has not moved gives 0 and also counts as forward.
  const float back = t.InverseTransformPoint(LastPosSpeed).z * 100;
  DirMoveCar = -back >= 0 ? 1 : -1;
  LastPosSpeed = pos;
  // Distance per frame times 100, not metres per second: 0.3 m since the last frame gives 30. The
  // speed below comes from the body instead, where 10 m/s gives 30.
  speedVehicle = engine::Magnitude(slideSpeed) * 100;
  engine::RigidBody* rb = myRigidbody.Get();
  speed = rb ? engine::Magnitude(rb->velocity()) * 3 : 0.0f;
  // DeltaAngle takes the short way round, so a turn from 359 to 1 degrees counts as 2, not 358.
  // lestRot must be overwritten only after this, and turns of 0.1 degrees or less give RotCar 0.
  const float dyaw = engine::DeltaAngle(engine::EulerAngles(lestRot).y, t.eulerAngles().y);
  lestRot = t.rotation();
  RotCar = std::fabs(dyaw) > 0.1f ? (dyaw > 0 ? 1 : -1) : 0;
}

void SyncCar::TransmitTransform() {
  engine::net::NetSystem* n = net();
  if (!n || !n->ClientActive() || VehicleDestroyed) return;
  const engine::Transform& t = transform();
  const double now = world().time().time;
  bool sent = false;
  // lastPos is the last position sent, not that of the last frame, so slow creeping adds up until
  // it passes the threshold.
  if (engine::Distance(t.position(), lastPos) > thresholdPos) {
    lastPos = t.position();
    CallCommand(ids::CmdProvidePositionToServer, lastPos, speed);
    sent = true;
  }
  if (CheckThreshold(t.rotation(), lastRot, thresholdRot)) {
    lastRot = t.rotation();
    CallCommand(ids::CmdProvideRotationToServer, lastRot);
    sent = true;
  }
  if (sent) {
    // Each ordinary send refills the count and restarts the wait, so the resends begin only after
    // kSettleInterval without such a send.
    settleResends_ = kSettleResends;
    nextSettleResend_ = now + kSettleInterval;
  } else if (settleResends_ > 0 && now >= nextSettleResend_) {
    // Once the car has come to rest, where it rests goes out a few more times: the channel may
    // lose any one message, and a standing car sends nothing that would replace it.
    lastPos = t.position();
    lastRot = t.rotation();
    // Both halves go out, even if only one had changed, since either message may have been lost.
    CallCommand(ids::CmdProvidePositionToServer, lastPos, speed);
    CallCommand(ids::CmdProvideRotationToServer, lastRot);
    --settleResends_;
    nextSettleResend_ = now + kSettleInterval;
  }
}

void SyncCar::SpeedAndHpVehicle() {
  if (!TextVehicleSpeed || !VehicleHPFill || !_SyncVehicleHP) return;
  engine::RigidBody* rb = myRigidbody.Get();
  // Measured afresh instead of using speed, because MeasureMotion runs only while a client is
  // active and this HUD step does not require one.
  const float measure = rb ? engine::Magnitude(rb->velocity()) * 3 : 0.0f;
  TextVehicleSpeed->text = std::to_string(engine::RoundToInt(measure));
  if (VehicleMaxHP > 0) {
    // The casts avoid integer division: 150 of 200 fills 0.75, where integers would give 0. The
    // test above keeps a maximum of 0 out of the divisor.
    VehicleHPFill->SetFillAmount(engine::Clamp01(float(_SyncVehicleHP->CurrentHP.value()) / float(VehicleMaxHP)));
  }
}

void SyncCar::PutBackOnGround() {
  engine::Transform& t = transform();
  const engine::Vec3 p = t.position();
  if (p.y >= -5) return;
  float y = 1;
  engine::RaycastHit hit;
  // The ray starts at height 50 and reaches down to -10, taking the first ground it meets from
  // above. A hit at 2.5 puts the car at 3.5; with no hit it goes to height 1.
  if (engine::Physics::Raycast(world(), engine::Vec3(p.x, 50, p.z), engine::kDown, hit, 60, kGroundMask)) {
    y = hit.point.y + 1;
  }
  t.SetPosition(engine::Vec3(p.x, y, p.z));
  // Without this the car would keep the speed of its fall after being lifted.
  if (engine::RigidBody* rb = myRigidbody.Get()) rb->SetVelocity(engine::Vec3(0));
}

// --- the server's side of the transmission ---

bool SyncCar::AcceptPosition(engine::Vec3* pos) {
  const double now = world().time().time;
  // Only a copy that another device drives is checked: the offline game drives its own.
  if (!hasAuthority()) {
    // The time since the last accepted position sets the allowance, so a car silent for 2 s may
    // have moved further than one silent for 0.5 s.
    const double elapsed = std::max(now - acceptedAt_, kMinTravelTime);
    const float allowed = maxTravelSpeed * static_cast<float>(elapsed) + kTravelSlack;
    const engine::Vec3 step = *pos - acceptedPos_;
    const float d = engine::Magnitude(step);
    // A step that is too long is shortened along its own direction, not refused: with 13 m allowed
    // and 26 m asked, the car goes half way.
    if (d > allowed) {
      // Only the log line is held to one a second; the shortening below applies to each position
      // that is too far.
      if (now >= nextClampLog_) {
        engine::log::Warning("SyncCar: " + gameObject()->name() + " moved " + std::to_string(d) + " m in " +
                             std::to_string(elapsed) + " s, more than it can travel; kept to " +
                             std::to_string(allowed) + " m");
        nextClampLog_ = now + 1;
      }
      *pos = acceptedPos_ + step * (allowed / d);
    }
  }
  // The kept position, not the requested one, is the base of the next check, so a long jump is
  // caught up over several messages.
  acceptedPos_ = *pos;
  acceptedAt_ = now;
  return true;
}

void SyncCar::CmdProvidePositionToServer(engine::Vec3 pos, float speedValue) {
  // This must precede AcceptPosition: a comparison with NaN is false, so such a position would
  // pass the distance check and be stored as the new base.
  if (!engine::IsFinite(pos) || !std::isfinite(speedValue)) {
    LogDropped(nextBadPositionLog_, "a position or speed that is not a number");
    return;
  }
  AcceptPosition(&pos);
  SyncPosCar = pos;
  // The speed only paces the following: kept within what a car can show.
  SyncSpeedCar = engine::Clamp(speedValue, 0.0f, maxTravelSpeed * 3);
}

void SyncCar::CmdProvideRotationToServer(engine::Quat rot) {
  const float len = std::sqrt(rot.x * rot.x + rot.y * rot.y + rot.z * rot.z + rot.w * rot.w);
  // A rotation has length 1; anything from 0.5 to 2 is taken as rounding and normalized below. A
  // length near 0 has no usable direction, and a NaN length would slip past both comparisons,
  // hence Finite.
  if (!Finite(rot) || len < 0.5f || len > 2.0f) {
    LogDropped(nextBadRotationLog_, "a rotation that is not a rotation");
    return;
  }
  SyncRotCar = engine::Normalize(rot);
}

void SyncCar::LogDropped(double& next, const std::string& what) {
  // One line per kind of fault a second: a flood of bad messages does not flood the log.
  const double now = world().time().time;
  if (now < next) return;
  next = now + 1;
  engine::log::Warning("SyncCar: " + gameObject()->name() + " got " + what + "; dropped");
}

// --- change notifications (clients) ---

void SyncCar::SyncPositionValues(const engine::Vec3& pos) {
  if (!RequireClient("SyncPositionValues")) return;
  // The driving device ignores these notifications, since its own transform is the source.
  if (hasAuthority()) return;
  SyncPosCar = pos;
  if (TransformServer) {
    // Snap mode reads SyncPosCar directly. Emptying the queue keeps a later change to smooth mode
    // from replaying old points.
    if (!syncPosList.empty()) {
      syncPosList.clear();
      syncPosSpeed.clear();
    }
    return;
  }
  // The two lists are read and erased in step, so each point needs its speed at the same index.
  // The speed is the one known when the point arrives.
  syncPosList.push_back(pos);
  syncPosSpeed.push_back(SyncSpeedCar.value());
}

void SyncCar::SyncRotationValues(const engine::Quat& rot) {
  if (!RequireClient("SyncRotationValues")) return;
  if (hasAuthority()) return;
  // The angle is measured from the rotation shown now, not from the last one queued; stored with
  // the target, it later sets the pace of the turn.
  LerpRot = engine::Angle(transform().rotation(), rot);
  if (!TransformServer) {
    syncRotList.push_back(rot);
    syncSpeedRotList.push_back(LerpRot);
  } else if (!syncRotList.empty()) {
    syncRotList.clear();
    syncSpeedRotList.clear();
  }
  SyncRotCar = rot;
}

// --- following ---

void SyncCar::ChooseFollowMode() {
  engine::Camera* cam = mainCamera.Get();
  // Without a camera the last chosen mode stays.
  if (!cam) return;
  const engine::Transform& c = cam->transform();
  const engine::Vec3 pos = transform().position();
  const float d = engine::Distance(pos, c.position());
  const float depth = c.InverseTransformPoint(pos).z;
  // Depth is the distance along the view: a car 20 m ahead is smooth, one 20 m behind has depth
  // -20 and snaps, one 8 m behind is still smooth. Beyond 130 m it snaps wherever it is.
  TransformServer = d > 130 || (d > 10 && depth < 5);
}

void SyncCar::OrdinaryTransform() {
  if (VehicleDestroyed) return;
  engine::Transform& t = transform();
  // Leaves the transform untouched when it already matches.
  if (t.position() == SyncPosCar.value() && t.rotation() == SyncRotCar.value()) return;
  t.SetPositionAndRotation(SyncPosCar.value(), SyncRotCar.value());
}

void SyncCar::LerpingTransform() {
  if (AuthorityObj || VehicleDestroyed) return;
  engine::Transform& t = transform();
  const size_t n = syncPosList.size();
  if (n > 1) {
    const engine::Vec3 target = syncPosList.front();
    const float d = engine::Distance(t.position(), target);
    const float v = syncPosSpeed.front();
    // The step grows with the queue so that a late car catches up: with 5 points waiting it is (2
    // + v) * factorMove.
    t.SetPosition(engine::MoveTowards(t.position(), target, (float(n) / 2.5f + v) * factorMove));
    // d was taken before the move, so a point is dropped in the frame after the car came close to
    // it.
    if (d < closeEnough) {
      syncPosList.erase(syncPosList.begin());
      syncPosSpeed.erase(syncPosSpeed.begin());
    }
    if (n >= 6) Thin(syncPosList, syncPosSpeed);
  } else if (n == 1) {
    const engine::Vec3 target = syncPosList.front();
    const float d = engine::Distance(t.position(), target);
    const float v = syncPosSpeed.front();
    // The last point stays queued as the target until another arrives. Beyond 0.5 m the car moves
    // by a fixed step; nearer, it covers a fraction of the rest and so eases in.
    if (d > 0.5f) {
      t.SetPosition(engine::MoveTowards(t.position(), target, v * factorMove));
    } else {
      t.SetPosition(engine::Lerp(t.position(), target, v * factorMove));
    }
  }
  const size_t m = syncRotList.size();
  if (m > 0) {
    const float a = syncSpeedRotList.front();
    const engine::Quat target = syncRotList.front();
    t.SetRotation(engine::RotateTowards(t.rotation(), target, (float(m) / 3 + a) * factorRot));
    // Here the test follows the turn, and even the last rotation is removed, so this queue can run
    // empty.
    if (engine::Angle(t.rotation(), target) < 1) {
      syncRotList.erase(syncRotList.begin());
      syncSpeedRotList.erase(syncSpeedRotList.begin());
    }
    // m was counted before the erase above, so a queue of 6 is thinned even if it has just dropped
    // to 5.
    if (m >= 6) Thin(syncRotList, syncSpeedRotList);
  }
}

}  // namespace game
