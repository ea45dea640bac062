#pragma once
// AIPlTest: the developers' test walker. With `AiTestOn` set in the scene, the local character
// walks by itself from waypoint to waypoint (the children of the scene object "AITest", in order)
// while a simple camera follows it; otherwise the component removes itself at start.
//
// Contract:
// - Start: AiTestOn off: the component is removed. On: the waypoints are taken and the character's
//   AITest flag is set, so it stops reading the movement joystick.
// - Each frame: the character's input points at the current waypoint (in the camera's frame, which
//   the follow camera keeps on the person's heading) and the person turns toward it by at most 8
//   degrees; within 0.5 m the next waypoint becomes the target. The walker cycles through all but
//   the last waypoint (it is never a target); one waypoint is the only target, none means standing.
// - Follow camera: the rig's own camera behaviour is switched off; the yaw pivot follows the
//   person's yaw (angle-aware, 5 per second), the pitch is held within -60..downClamp (downClamp
//   eases to 89), the camera eases to (offSet.x, 0, offSet.y) and the rig sits 2 m above the person.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace engine {
class GameObject;
}

namespace game {

class PlayerController;

class AIPlTest : public engine::Component {
 public:
  static constexpr float kReach = 0.5f;
  static constexpr float kMaxTurn = 8;

  bool AiTestOn = false;
  int idPointMove = 0;
  engine::Vec3 dirMove{0};
  engine::Ref<engine::GameObject> AITest;
  std::vector<engine::Ref<engine::GameObject>> pointMoveAI;
  engine::Ref<engine::GameObject> cameraTarget;
  engine::Ref<engine::GameObject> camPivot[2];
  float downClamp = 0, camAngleZ = 0, camAngleX = 0;
  engine::Vec2 offSet{0.5f, -2.5f};
  engine::Ref<engine::GameObject> myTransform;
  engine::Ref<PlayerController> playerController;

  // The index after `current` among `count` waypoints: the last one is never a target, one
  // waypoint is its own successor, none gives 0.
  static int NextPoint(int current, int count);

  void Start() override;
  void Update() override;

 private:
  void Walk();
  void FollowCamera();
  bool cameraTaken_ = false;
};

}  // namespace game
