/*
 * Forwards a component's calls to its owner and world, and keeps OnEnable and OnDisable strictly
 * paired when it is switched on or off.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (enabled && owner_ && !destroyPending_) world().Relist(this);
  if (!owner_ || destroyPending_ || !awoken_ || !owner_->activeInHierarchy()) return;
  if (enabled && !enabledCalled_) {
    // The flag changes before the callback, so an OnEnable that disables its own component still
    // gets the matching OnDisable, run from inside that nested call.
    enabledCalled_ = true;
    OnEnable();
  } else if (!enabled && enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

int Component::StartCoroutine(Routine routine) { return world().StartRoutine(this, std::move(routine)); }
void Component::StopCoroutine(int id) { world().StopRoutine(id); }
void Component::StopAllCoroutines() { world().StopRoutinesOf(this); }

}  // namespace engine
