#pragma once
// System: an engine service that the frame loop calls at fixed points (physics, networking,
// animation, HTTP polling, UI events), and the base of every per-world service (which may leave
// every hook empty, see engine/core/service.h). Components reach them through the service's
// Of(world) or World::GetSystem<T>().
//
// One frame, in order (written down once, here):
//   1. FrameStart      input is already in place; network and HTTP traffic is received
//   2. Start           of every component that has not started yet
//   3. fixed steps     as many 0.02 s steps as the clock owes: component FixedUpdate, then
//                      System::FixedStep (physics, with trigger and collision callbacks)
//   4. Update          of every component
//   5. routines        resumed where their waits are over
//   6. Animate         animators advance; IK passes (OnAnimatorIK) run from here
//   7. LateUpdate      of every component
//   8. FrameEnd        network sends
//   9. destroys        end-of-frame destroys, then a pending scene load
// Rendering is no part of the frame and no system: after World::Frame returns, the program's
// frontend (engine/app/frontend.h, the window of render/) draws the world as the frame left it;
// headless runs and the dedicated server draw nothing.
#include <string_view>

namespace engine {

class World;
class GameObject;

class System {
 public:
  virtual ~System() = default;
  virtual void FrameStart(World&) {}
  virtual void FixedStep(World&, float /*dt*/) {}
  virtual void Animate(World&, float /*dt*/) {}
  virtual void FrameEnd(World&) {}
  // An object is about to be deleted (its components already had OnDestroy).
  virtual void ObjectDestroyed(World&, GameObject*) {}
  // A scene is about to be unloaded (its objects will be destroyed next).
  virtual void SceneUnloading(World&) {}
};

}  // namespace engine
