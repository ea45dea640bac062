#pragma once
// CameraBehaviour: the third-person camera, on the camera rig (the root object above the main
// camera, which also carries the HUD and the vehicle switch). It is also the aiming device: the
// character moves relative to the camera's yaw and shoots along the camera's forward axis.
//
// Rig structure: rig -> yaw pivot (first child) -> pitch pivot (its first child) -> main camera.
// The rig's rotation stays zero; the yaw pivot turns about y, the pitch pivot about x, and the
// camera slides in its parent's x-z plane (x: shoulder offset, z: minus the distance).
//
// Contract (LateUpdate, after every Update and the animation pass):
// - Nothing happens until PointCam (the anchor) is set: the networked player sets it to the
//   person's camera point for the local player, the vehicle switch to a car's while driving.
// - Pitch is clamped to [LimitRotDownZ, LimitRotTopZ] every frame, however long the camera
//   joystick is held.
// - Distance: maxDistancePlayer on foot, eased (4 x frame time, snapping within 0.05);
//   maxDistanceCar at once in a car; AimDistance while a long weapon (slot 3 and above) is raised.
//   A raised pistol only lifts the rig to AimOffsetY.
// - Walls: a sphere sweep from the yaw pivot backwards; on a hit at d the camera goes at once to
//   z = 0.3 - d on the centre line (d clamped to [0.1, maxDistance]), otherwise it eases back to
//   (shoulder offset, -maxDistance).
// - In a car the yaw follows the car's heading until the player turns the camera by hand, and
//   follows again from the next touch of the throttle.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace engine {
class GameObject;
class Joystick;
class World;
}  // namespace engine

namespace game {

class PlayerController;
class ButtonInput;

class CameraBehaviour : public engine::Component {
 public:
  float maxDistancePlayer = 2;
  float maxDistanceCar = 5;
  float aimDifference = 0.3f;
  float mouseSensitivity = 3;
  float AimDistance = 0.6f;
  float AimOffsetY = 0.35f;
  float LimitRotTopZ = 30;
  float LimitRotDownZ = -30;
  engine::Vec2 cameraOffset{0.5f, 1.5f};
  engine::Vec2 cameraOffsetTemp{0.5f, 1.5f};
  engine::Ref<engine::GameObject> PointCam;
  engine::Ref<engine::GameObject> camPivot[2];  // yaw pivot, pitch pivot
  float maxDistance = 0;
  float currentCamDistance = 0;
  float currentAimDifference = 0;
  float camAngleX = 0;
  float camAngleZ = 0;
  uint32_t LayerIgnre = 0xffffffffu;  // what the wall test collides with; the scene narrows it
  bool CarCamera = false;
  float originalSide = 0.5f;
  bool trackingCar = false;
  bool currentSideCollision = false;
  bool oppositeSideCollision = false;
  engine::Ref<engine::GameObject> cam;
  engine::GameObject* myTransform = nullptr;
  engine::Ref<engine::Joystick> MoveJoystick;
  engine::Ref<engine::Joystick> RotationJoystick;
  engine::Ref<engine::Component> UI_element_scr;
  engine::Ref<ButtonInput> ButtonGas;  // the throttle of the vehicle panel
  engine::Ref<PlayerController> _PlayerController;

  void PlayerMove();
  void GoSmooth(float x, float z, float t);

  void Start() override;
  void LateUpdate() override;

 private:
  void FindControls();
  double nextControlSearch_ = 0;
};

// The CameraBehaviour of the main camera's rig, or nullptr.
CameraBehaviour* FindCameraRig(engine::World& world);

}  // namespace game
