/*
 * Combines each object's own active flag with its parent's cached state and carries the result
 * down the subtree. A flip enables or disables the components on the way, except during a build,
 * when those callbacks are held back. Messages go to this object's components only, while a layer
 * change can recurse through children.
 */
#include "engine/core/game_object.h"

#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(World* world, std::string name)
    : world_(world), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() = default;

void GameObject::SetLayerRecursively(int layer) {
  layer_ = layer;
  for (Transform* c : transform_.children()) c->gameObject()->SetLayerRecursively(layer);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  components_.push_back(std::move(c));
  world_->Register(raw);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
  Transform* p = transform_.parent();
  PropagateActive(p ? p->gameObject()->activeInHierarchy_ : true);
}

void GameObject::PropagateActive(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    if (!world_->building()) {
      // Indexed, with the size read again each turn, because a callback may attach a component and
      // reallocate the vector.
      for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyPending_) continue;
        if (now) {
          world_->ComponentAwakeAndEnable(c);
        } else {
          world_->StopRoutinesOf(c);
          if (c->enabledCalled_) {
            // Cleared before the call, so a nested deactivation from OnDisable cannot deliver it
            // twice.
            c->enabledCalled_ = false;
            c->OnDisable();
          }
        }
      }
    }
    // The frame loop parks what does not run; what runs again goes back to its place.
    if (now) {
      for (size_t i = 0; i < components_.size(); ++i) world_->Relist(components_[i].get());
    }
  }
  // Passes the field, not now, since a callback above may have toggled this object again.
  for (Transform* ch : transform_.children()) ch->gameObject()->PropagateActive(activeInHierarchy_);
}

bool GameObject::SendMessage(std::string_view name, const MessageArg& arg) {
  bool handled = false;
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyPending_) continue;
    // OnMessage stays on the left: after handled, || would skip the remaining components.
    handled = c->OnMessage(name, arg) || handled;
  }
  return handled;
}

}  // namespace engine
