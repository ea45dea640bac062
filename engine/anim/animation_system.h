#pragma once
// AnimationSystem: advances every active, enabled Animator in the frame's Animate step (after
// Update and the routines, before LateUpdate), each by the frame time. Right after an animator
// has advanced, if any of its layers has the IK pass, its IK goals are cleared and
// OnAnimatorIK(layer) is called on every active, enabled component of the animator's object, for
// each such layer in layer order. Animators advance in creation order.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/system.h"

namespace engine {

class Animator;
class World;

class AnimationSystem : public System {
 public:
  static AnimationSystem& Install(World& world);
  void Animate(World& world, float dt) override;
  // Animators register when they wake (Animator::Awake), so a frame walks the animators and not
  // every component of the world.
  void Track(Animator* animator);

 private:
  std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
