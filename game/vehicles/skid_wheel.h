#pragma once
// SkidWheel: the wheel of a car that another device drives. This device runs no physics for that
// car, so the wheel is turned, spun, marked and smoked from the car's measured motion
// (VehicleMotionLink on the car root, implemented by the networked vehicle).
//
// Contract:
// - Sits on the wheel's visual (the first child of the wheel object); the wheel object steers.
//   The networked vehicle adds it at set-up.
// - Start: finds the scene's skid-mark drawer (`_skidmarks`, when not set) and the motion link on
//   the root; a wheel whose parent lies in front of the car centre (local z > 0) is a front wheel
//   with drift threshold 21 (else 5); a rear wheel gets a copy of the drawer's first child's smoke
//   effect, placed at the wheel, not playing.
// - Each frame: the displacement since the last frame (per frame, not per second); while the car's
//   health is above 0, the skid trail and then the wheel motion:
//   - drift: |sideways displacement in the wheel's frame| x 100, followed at 20 per second; above
//     `startSkid` the wheel skids (`skid`), lays marks of width 0.3 where a ray 0.5 m down meets
//     the ground (intensity (drift - startSkid) / 10, joined to the last mark), and smokes once
//     the drift passes twice the threshold; at or below it the strip ends and the smoke stops;
//   - steering (front wheels): toward SyncSpeedCar x 3 x RotCar by at most 4 degrees a frame,
//     clamped to +-35; back toward 0 by 2 a frame while RotCar is 0; the parent's local rotation is
//     (0, angleWhell x DirMoveCar, 0);
//   - spin: speedVehicle x DirMoveCar degrees a frame about the wheel's local right axis.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace engine {
class ParticleEffect;
class SkidMarks;
}  // namespace engine

namespace game {

class VehicleMotionLink;

class SkidWheel : public engine::Component {
 public:
  static constexpr float kFrontThreshold = 21;
  static constexpr float kRearThreshold = 5;
  static constexpr float kMaxAngle = 35;
  static constexpr float kMarkWidth = 0.3f;
  static constexpr float kRayLength = 0.5f;

  bool forwardWhell = false;
  bool enableEmission = false;
  bool skid = false;
  int lastSkid = -1;
  float startSkid = kRearThreshold;
  float driftTemp = 0;
  float angleWhell = 0;
  engine::Vec3 LastPosSpeed{0};
  engine::Vec3 slideSpeed{0};
  engine::Ref<engine::ParticleEffect> skidSmoke;
  engine::Ref<engine::GameObject> myTransform;
  engine::Ref<engine::SkidMarks> _skidmarks;
  // The motion link on the root (the networked vehicle), found at Start when not set.
  VehicleMotionLink* _SyncCar = nullptr;

  void Start() override;
  void Update() override;

  // The two halves of a frame, public for the tests.
  void SkidTrail(float dt);
  void WheelMotion();

 private:
  void AddSmoke();
};

}  // namespace game
