/*
 * Keeps the world's animators in one list and steps them once per frame. Animators enter through
 * Track, either from their own Awake or from Install, which sweeps up those already in the world.
 * Track ignores repeats, so the two routes can overlap.
 */
#include "engine/anim/animation_system.h"

#include <algorithm>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/world.h"

namespace engine {

AnimationSystem& AnimationSystem::Install(World& world) {
  if (auto* s = world.GetSystem<AnimationSystem>()) return *s;
  AnimationSystem* sys = world.AddSystem(std::make_unique<AnimationSystem>());
  // Animators that woke before the system existed, in creation order.
  for (Animator* a : world.FindObjectsOfType<Animator>(true)) sys->Track(a);
  return *sys;
}

void AnimationSystem::Track(Animator* animator) {
  for (auto& r : animators_) {
    if (r.Get() == animator) return;
  }
  animators_.push_back(animator);
}

void AnimationSystem::Animate(World& world, float dt) {
  // Refs that no longer resolve go first, so the copy below holds no null.
  animators_.erase(std::remove_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& r) { return !r; }),
                   animators_.end());
  // A copy: an IK pass may create or destroy animators.
  std::vector<Animator*> live;
  live.reserve(animators_.size());
  for (auto& r : animators_) live.push_back(r.Get());
  for (Animator* a : live) {
    if (!Ref<Animator>(a) || !a->isActiveAndEnabled()) continue;
    a->Advance(dt);
    // Cleared once per animator, so goals set in one IK layer's callback last into the next
    // layer's.
    bool cleared = false;
    for (int layer = 0; layer < a->layerCount(); ++layer) {
      if (!a->IsLayerIKPass(layer)) continue;
      if (!cleared) {
        a->ResetIK();
        cleared = true;
      }
      world.ForEachActiveComponent(a->gameObject(), [layer](Component* c) { c->OnAnimatorIK(layer); });
    }
  }
}

}  // namespace engine
