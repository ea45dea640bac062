// PlayerController: the aim pose. The late pass turns the body and bends the spine for long
// weapons; the IK pass points a pistol with the right hand and the head, puts the left hand on a
// long weapon's grip, and both hands on the steering wheel in a vehicle. Both decide LookAtTarget,
// which lets a shot leave (Fire).
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/character/player_controller.h"

namespace game {

using engine::Vec3;

void PlayerController::TurnTowardAimPoint(float maxDegrees) {
  engine::Transform& self = transform();
  Vec3 dir = PointLookWeapon - self.position();
  if (engine::Magnitude(dir) == 0) return;
  engine::Quat current = self.rotation();
  engine::Quat target = engine::LookRotation(dir);
  // Keep the current rotation's x and z components: only the yaw turns.
  target.x = current.x;
  target.z = current.z;
  target = engine::Normalize(target);
  self.SetRotation(engine::RotateTowards(current, target, maxDegrees));
}

void PlayerController::LongWeaponLatePass() {
  engine::Transform& self = transform();
  if (!GunReload && TakesAim) {
    Vec3 p = self.InverseTransformPoint(PointLookWeapon);
    if (std::fabs(p.x) < 0.2f && !LookAtTarget) {
      LookAtTarget = true;
      AnimSetBool("Aim", true);
    }
    TurnTowardAimPoint(LookAtTarget ? 1000.0f : 6.0f);
    Vec3 bonePos = WeaponBone ? WeaponBone->transform().position() : self.position();
    float a = engine::Angle(engine::kUp, bonePos - PointLookWeapon);
    BoneAbdomen_x = 105.0f - a + (p.y <= 0 ? p.y / -1.7f : 0.0f);
    BoneAbdomen_y = std::fabs(90.0f - a) / 10.0f + 15.0f;
    if (LookAtTarget && BoneAbdomen) {
      Vec3 e = BoneAbdomen->transform().eulerAngles();
      BoneAbdomen->transform().SetEulerAngles(Vec3(e.x + BoneAbdomen_x, e.y + BoneAbdomen_y, e.z));
    }
  } else if (LookAtTarget) {
    LookAtTarget = false;
    AnimSetBool("Aim", false);
    BoneAbdomen_x = 0;
    BoneAbdomen_y = 0;
  }
}

void PlayerController::LateUpdate() {
  // While the ragdoll is on the bone is a limb that physics moves: setting it would teleport the
  // limb every frame against its joints, which keeps the body tumbling and never lets it rest.
  if (Ragdolled()) return;
  // The bend is added to the animated pose of the frame. Nothing else writes this bone while
  // animated, so start each frame from the pose it had when the person was built instead of
  // bending further.
  if (BoneAbdomen) BoneAbdomen->transform().SetLocalRotation(boneAbdomenRest_);
  if (IDWeapon >= 3) {
    LongWeaponLatePass();
  } else {
    BoneAbdomen_x = 0;
    BoneAbdomen_y = 0;
  }
}

void PlayerController::OnAnimatorIK(int /*layer*/) {
  // Weights move at a rate per second: once per frame, whichever layers ask for the pass.
  long long frame = world().time().frameCount;
  if (frame == lastIkFrame_) return;
  lastIkFrame_ = frame;
  float dt = Dt();
  engine::Transform& self = transform();

  // 1. Pistol-class weapons: the right hand points, the head looks along it.
  if (IDWeapon == 1 || IDWeapon == 2) {
    Vec3 p = self.InverseTransformPoint(PointLookWeapon);
    if (p.x > -1 && p.x < 10 && p.z > 1 && p.z < 10 && !GunReload) {
      LookWeightRightHandWeapon = engine::MoveTowards(LookWeightRightHandWeapon, 1, 5 * dt);
      LookWeightHead = engine::MoveTowards(LookWeightHead, 1, 3 * dt);
      LookAtTarget = true;
    } else {
      LookWeightRightHandWeapon = engine::MoveTowards(LookWeightRightHandWeapon, 0, 5 * dt);
      LookWeightHead = engine::MoveTowards(LookWeightHead, 0, 3 * dt);
      LookAtTarget = false;
    }
    if (TakesAim) {
      AnimIKPosition(kRightHand, PointLookWeapon, LookWeightRightHandWeapon);
      AnimLookAt(PointLookWeapon, LookWeightHead);
    }
  }

  // 2. Long weapons: the left hand on the grip once the aim has settled.
  if (IDWeapon > 2 && TakesAim && PointLeftHand) {
    float target = (LookAtTarget && !GunReload) ? 1.0f : 0.0f;
    LookWeightLeftHandWeapon = engine::MoveTowards(LookWeightLeftHandWeapon, target, 3 * dt);
    engine::Transform& grip = PointLeftHand->transform();
    AnimIKPosition(kLeftHand, grip.position(), LookWeightLeftHandWeapon);
    AnimIKRotation(kLeftHand, grip.rotation(), LookWeightLeftHandWeapon);
  }

  // 3. Both hands on the wheel.
  if (VehicleSwitchLink* vs = VehicleSwitch(); vs && vs->VehicleUse()) {
    engine::Transform* left = vs->PointLeftHand();
    engine::Transform* right = vs->PointRigthHand();
    if (left && right) {
      AnimIKPosition(kLeftHand, left->position(), 1);
      AnimIKRotation(kLeftHand, left->rotation(), 1);
      AnimIKPosition(kRightHand, right->position(), 1);
      AnimIKRotation(kRightHand, right->rotation(), 1);
    }
  }
}

}  // namespace game
