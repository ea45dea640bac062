#pragma once
// AnimationSystem: advances every active, enabled Animator in the frame's Animate step (after
// Update and the routines, before LateUpdate), each by the frame time. Right after an animator
// has advanced, if any of its layers has the IK pass, its IK goals are cleared and
// OnAnimatorIK(layer) is called on every active, enabled component of the animator's object, for
// each such layer in layer order. Animators advance in creation order.
#include "engine/core/system.h"

namespace engine {

class World;

class AnimationSystem : public System {
 public:
  static AnimationSystem& Install(World& world);
  void Animate(World& world, float dt) override;
};

}  // namespace engine
