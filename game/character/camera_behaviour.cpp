/*
 * Keeps the main camera behind an anchor object, turned by the joystick and pulled in by walls.
 * Each LateUpdate settles the wanted distance, then yaw and pitch, then sweeps for obstacles, and
 * moves the rig to the anchor last. The sweeps use the distance and angles settled just before
 * them, so that order matters. cameraOffsetTemp carries the shoulder offset and height between
 * these steps and from one frame to the next.
 */
#include "game/character/camera_behaviour.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/ui/joystick.h"
#include "game/character/button_input.h"
#include "game/character/player_controller.h"

namespace game {

namespace {

// Null for a null parent or a missing child, so lookups can be chained down the rig without checks
// between them.
engine::GameObject* ChildObject(engine::GameObject* o, int i) {
  if (!o || o->transform().childCount() <= i) return nullptr;
  return o->transform().GetChild(i)->gameObject();
}

template <class T>
T* FindUnder(engine::GameObject* root, std::string_view name) {
  if (!root) return nullptr;
  engine::Transform* t = root->transform().FindDeep(name);
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

// Eases toward target by factor t of the gap, arriving exactly once within 0.05.
float EaseDistance(float current, float target, float t) {
  // Interpolation alone would only creep toward the target. Going from 2 to 0.6 with t = 0.1 gives
  // 1.86 first; once the result is within 0.05 it becomes exactly 0.6.
  float v = engine::Lerp(current, target, t);
  if (std::fabs(v - target) < 0.05f) v = target;
  return v;
}

}  // namespace

CameraBehaviour* FindCameraRig(engine::World& world) {
  engine::GameObject* camera = world.MainCamera();
  if (!camera) return nullptr;
  return camera->transform().root()->gameObject()->GetComponent<CameraBehaviour>();
}

// Fills only the empty references, so it can be called repeatedly without replacing controls
// already assigned.
void CameraBehaviour::FindControls() {
  engine::GameObject* rig = gameObject();
  if (!RotationJoystick) RotationJoystick = FindUnder<engine::Joystick>(rig, "RotationJoystick");
  if (!MoveJoystick) MoveJoystick = FindUnder<engine::Joystick>(rig, "MoveJoystick");
  if (!ButtonGas) ButtonGas = FindUnder<ButtonInput>(rig, "ButtonGas");
}

void CameraBehaviour::Start() {
  myTransform = gameObject();
  transform().SetRotation(engine::kIdentity);
  FindControls();
  camPivot[0] = ChildObject(gameObject(), 0);
  camPivot[1] = ChildObject(camPivot[0].Get(), 0);
  if (engine::GameObject* main = world().MainCamera()) {
    cam = main;
  } else {
    cam = ChildObject(camPivot[1].Get(), 0);
  }
  cameraOffsetTemp = cameraOffset;
  // GoSmooth rewrites cameraOffsetTemp.x on each call, so the shoulder offset needs a copy of its
  // own to be restored from.
  originalSide = cameraOffset.x;
}

void CameraBehaviour::LateUpdate() {
  if (!PointCam) return;
  if (!_PlayerController) {
    // Looked up once and then kept, so moving the anchor to a car does not drop the character's
    // controller.
    _PlayerController = PointCam->transform().root()->gameObject()->GetComponent<PlayerController>();
  }
  // The HUD may be built after the rig: look again, once a second, until the controls are there.
  if ((!RotationJoystick || !ButtonGas) && world().time().time >= nextControlSearch_) {
    FindControls();
    nextControlSearch_ = world().time().time + 1.0;
  }
  const float dt = world().time().deltaTime;

  PlayerController* pc = _PlayerController.Get();
  if (pc && pc->TakesAim) {
    if (pc->IDWeapon >= 3) maxDistance = EaseDistance(maxDistance, AimDistance, 4 * dt);
    cameraOffsetTemp.y = AimOffsetY;
  } else {
    if (CarCamera) {
      maxDistance = maxDistanceCar;
    } else {
      maxDistance = EaseDistance(maxDistance, maxDistancePlayer, 4 * dt);
    }
    cameraOffsetTemp.y = cameraOffset.y;
  }

  PlayerMove();

  // Clamping the stored angle, not just the rotation, means a long push past the limit leaves
  // nothing to unwind when the joystick is reversed.
  camAngleZ = engine::Clamp(camAngleZ, LimitRotDownZ, LimitRotTopZ);
  if (camPivot[1]) camPivot[1]->transform().SetLocalRotation(engine::Euler(camAngleZ, 0, 0));

  if (camPivot[0] && cam) {
    const engine::Vec3 o = camPivot[0]->transform().position();
    const engine::Vec3 back = -cam->transform().forward();
    engine::RaycastHit hit;
    // The first sweep is thin, straight back and half the distance. Only if it is clear does a
    // wider one run the full distance toward the shoulder side, so hit belongs to whichever sweep
    // was blocked.
    bool blocked = engine::Physics::SphereCast(world(), o, 0.1f, back, hit, maxDistance * 0.5f, LayerIgnre);
    if (!blocked) {
      engine::Vec3 side = engine::SafeNormalize(back + cam->transform().right() * 0.5f * cameraOffsetTemp.x);
      blocked = engine::Physics::SphereCast(world(), o, 0.2f, side, hit, maxDistance, LayerIgnre);
    }
    if (blocked) {
      const float d = engine::Clamp(engine::Distance(o, hit.point), 0.1f, maxDistance);
      currentCamDistance = d;
      // A wall at 1.2 puts the camera at z = -0.9. The factor of 100 closes the gap at once in
      // frames of 10 ms or longer, while the 10 used for the way back covers a sixth of it per
      // frame at 60 frames per second.
      GoSmooth(0, 0.3f - d, 100);
    } else {
      currentCamDistance = maxDistance;
      GoSmooth(cameraOffsetTemp.x, -maxDistance, 10);
    }
  }

  transform().SetPosition(PointCam->transform().position() + transform().up() * cameraOffsetTemp.y);
}

void CameraBehaviour::GoSmooth(float x, float z, float t) {
  // Resets the side offset for the next frame's sweep and target; the x passed in was read before
  // this. In a car it is 0, which centres the camera.
  cameraOffsetTemp.x = CarCamera ? 0.0f : originalSide;
  if (!cam) return;
  engine::Transform& c = cam->transform();
  c.SetLocalPosition(engine::Lerp(c.localPosition(), engine::Vec3(x, 0, z), t * world().time().deltaTime));
}

void CameraBehaviour::PlayerMove() {
  const float dt = world().time().deltaTime;
  engine::Vec3 dir = RotationJoystick ? RotationJoystick->inputDirection() : engine::Vec3(0);
  if (engine::Magnitude(dir) > 0) {
    camAngleX += dir.x * mouseSensitivity;
    camAngleZ -= dir.z * mouseSensitivity;
    if (camPivot[0]) camPivot[0]->transform().SetLocalRotation(engine::Euler(0, camAngleX, 0));
    // Despite its name, true means the yaw does not follow the car. It is set on foot too, so
    // after turning the camera by hand the following begins only with the throttle.
    trackingCar = true;
    return;
  }
  if (ButtonGas && ButtonGas->InputButton > 0) trackingCar = false;
  if (CarCamera && !trackingCar && PointCam) {
    const float yaw = PointCam->transform().eulerAngles().y;
    camAngleX = engine::LerpAngle(camAngleX, yaw, 5 * dt);
    if (camPivot[0]) camPivot[0]->transform().SetLocalRotation(engine::Euler(0, camAngleX, 0));
  }
}

}  // namespace game
