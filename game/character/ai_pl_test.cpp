/*
 * Steers a character round a loop of waypoints by writing PlayerController's input, and moves the
 * camera rig along with it. Start collects the waypoints, then each Update runs Walk before
 * FollowCamera. Walk therefore works from the camera heading as it stood before this frame's
 * follow step. Both halves depend on AiTestOn, and Walk alone advances idPointMove.
 */
#include "game/character/ai_pl_test.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/character/camera_behaviour.h"
#include "game/character/player_controller.h"

namespace game {

// With 4 waypoints the targets run 0, 1, 2, 0: after 2 comes 3, which equals count - 1 and wraps.
int AIPlTest::NextPoint(int current, int count) {
  // Written as "next == count - 1 goes back to 0", one waypoint (or none) ran past the end.
  if (count <= 2) return 0;
  const int next = current + 1;
  return next >= count - 1 ? 0 : next;
}

void AIPlTest::Start() {
  if (!AiTestOn) {
    world().Destroy(this);
    return;
  }
  myTransform = gameObject();
  playerController = gameObject()->GetComponent<PlayerController>();
  AITest = world().Find("AITest");
  pointMoveAI.clear();
  if (AITest) {
    for (int i = 0; i < AITest->transform().childCount(); ++i) {
      pointMoveAI.emplace_back(AITest->transform().GetChild(i)->gameObject());
    }
  }
  if (playerController) playerController->AITest = true;
}

void AIPlTest::Update() {
  if (!AiTestOn) return;
  Walk();
  FollowCamera();
}

void AIPlTest::Walk() {
  PlayerController* pc = playerController.Get();
  if (!pc || pointMoveAI.empty()) {
    if (pc) pc->input = engine::Vec2(0);
    return;
  }
  // The index is a public field and may not fit the list, so it is brought back to 0 before it is
  // used.
  if (idPointMove < 0 || idPointMove >= int(pointMoveAI.size())) idPointMove = 0;
  engine::GameObject* point = pointMoveAI[size_t(idPointMove)].Get();
  if (!point) return;
  engine::Transform& me = transform();
  engine::Vec3 toPoint = point->transform().position() - me.position();
  toPoint.y = 0;
  // The character walks relative to its camera's heading (which the follow camera keeps on the
  // person's): the way to the waypoint in that frame.
  engine::GameObject* camera = pc->cam ? pc->cam.Get() : world().MainCamera();
  const float camYaw = camera ? camera->transform().eulerAngles().y : 0.0f;
  // Undoing the camera's yaw gives the direction as a joystick would. With the camera at yaw 90
  // and the waypoint along +x, the result is +z, which is plain forward input.
  engine::Vec3 local = engine::Euler(0, -camYaw, 0) * toPoint;
  local.y = 0;
  dirMove = engine::SafeNormalize(local);
  pc->input = engine::Vec2(dirMove.x, dirMove.z);
  // On top of the waypoint there is no direction to face, so the heading is kept. Yaw is measured
  // from +z toward +x, hence atan2 takes x first.
  if (engine::Magnitude(toPoint) > 1e-4f) {
    const float want = std::atan2(toPoint.x, toPoint.z) * engine::kRad2Deg;
    const engine::Vec3 e = me.eulerAngles();
    // The limit is per frame, not per second: a half turn takes 23 frames at 8 degrees each.
    me.SetRotation(engine::Euler(e.x, engine::MoveTowardsAngle(e.y, want, kMaxTurn), e.z));
  }
  if (engine::Magnitude(toPoint) < kReach) idPointMove = NextPoint(idPointMove, int(pointMoveAI.size()));
}

void AIPlTest::FollowCamera() {
  const float dt = world().time().deltaTime;
  if (!cameraTaken_) {
    cameraTaken_ = true;
    cameraTarget = world().MainCamera();
    // The rig's behaviour must be off, or its LateUpdate would overwrite the pivots and camera
    // position set here. Its pivots are borrowed because this component has no lookup of its own.
    if (CameraBehaviour* rig = FindCameraRig(world())) {
      rig->SetEnabled(false);
      camPivot[0] = rig->camPivot[0];
      camPivot[1] = rig->camPivot[1];
    }
  }
  engine::Transform& me = transform();
  camAngleX = engine::LerpAngle(camAngleX, me.eulerAngles().y, 5 * dt);
  if (camPivot[0]) camPivot[0]->transform().SetLocalRotation(engine::Euler(0, camAngleX, 0));
  // The upper pitch limit starts at 0 and opens toward 89, so a positive pitch is released
  // gradually.
  downClamp = engine::Lerp(downClamp, 89, 5 * dt);
  camAngleZ = engine::Clamp(camAngleZ, -60, downClamp);
  if (camPivot[1]) camPivot[1]->transform().SetLocalRotation(engine::Euler(camAngleZ, 0, 0));
  if (engine::GameObject* cam = cameraTarget.Get()) {
    engine::Transform& c = cam->transform();
    // offSet.y is used as local z: the default -2.5 puts the camera 2.5 m behind its pivot,
    // approached at no more than 5 m per second.
    c.SetLocalPosition(engine::MoveTowards(c.localPosition(), engine::Vec3(offSet.x, 0, offSet.y), 5 * dt));
    if (engine::Transform* root = c.root()) root->SetPosition(me.position() + me.up() * 2.0f);
  }
}

}  // namespace game
