#include "engine/anim/animation_system.h"

#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/world.h"

namespace engine {

AnimationSystem& AnimationSystem::Install(World& world) {
  if (auto* s = world.GetSystem<AnimationSystem>()) return *s;
  return *world.AddSystem(std::make_unique<AnimationSystem>());
}

void AnimationSystem::Animate(World& world, float dt) {
  for (Animator* a : world.FindObjectsOfType<Animator>()) {
    if (!a->isActiveAndEnabled()) continue;
    a->Advance(dt);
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
