// World, part: the object store (creation, registration, finds) and the destroy queue, with the
// end-of-frame destroys. The rest of World is in world.cpp.
#include "engine/core/world.h"

#include <algorithm>

namespace engine {

// The world owns the object through objects_ and the returned pointer only borrows it. New objects
// go to the end, so the finds below meet older ones first.
GameObject* World::CreateObject(std::string name, GameObject* parent) {
  auto o = std::make_unique<GameObject>(this, std::move(name));
  GameObject* raw = o.get();
  raw->id_ = nextObjectId_++;
  objects_.push_back(std::move(o));
  if (parent) raw->transform().SetParent(&parent->transform(), false);
  return raw;
}

// During a build the Awake waits in pendingAwake_ for EndBuild; otherwise a component with an
// active owner gets it before Register returns. The bits in listed_ record which lists hold the
// component.
void World::Register(Component* c) {
  c->order_ = nextOrder_++;
  c->listed_ = Component::kFixedBit | Component::kUpdateBit | Component::kLateBit | Component::kStartBit;
  components_.push_back(c);
  unstarted_.push_back(c);
  fixedList_.push_back(c);
  updateList_.push_back(c);
  lateList_.push_back(c);
  if (building()) {
    pendingAwake_.push_back(c);
  } else if (c->owner_->activeInHierarchy()) {
    ComponentAwakeAndEnable(c);
  }
}

// Both flags are set before their callbacks, so a callback that leads back here does not run
// twice. A disabled component still gets Awake, but no OnEnable.
void World::ComponentAwakeAndEnable(Component* c) {
  if (c->destroyPending_ || !c->owner_->activeInHierarchy()) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  // Awake may have destroyed or disabled the component or deactivated its owner, so the conditions
  // are tested afresh.
  if (c->enabled_ && !c->enabledCalled_ && !c->destroyPending_ && c->owner_->activeInHierarchy()) {
    c->enabledCalled_ = true;
    c->OnEnable();
  }
}

// Builds nest, and the waiting Awakes run when the outermost one ends. If an Awake runs a Build of
// its own, that inner call walks the list from index 0 and clears it, which ends the outer loop
// too.
void World::EndBuild() {
  if (--building_ > 0) return;
  // Awake of one component may build more objects; walk by index.
  for (size_t i = 0; i < pendingAwake_.size(); ++i) ComponentAwakeAndEnable(pendingAwake_[i]);
  pendingAwake_.clear();
}

GameObject* World::Build(const std::function<GameObject*()>& fn) {
  BeginBuild();
  GameObject* root = fn();
  EndBuild();
  return root;
}

void World::Destroy(GameObject* object, float delay) {
  if (!object || object->destroyPending_) return;
  // A Ref is kept because the object may be gone before its time. At time 12 a delay of 3 gives an
  // entry for 15.
  if (delay > 0) {
    delayedDestroys_.push_back({Ref<GameObject>(object), time_.time + delay});
    return;
  }
  MarkDestroyed(object);
}

// One descent queues a parent ahead of its children, so the parent's components finish first. An
// object already marked ends the descent.
void World::MarkDestroyed(GameObject* o) {
  if (o->destroyPending_) return;
  o->destroyPending_ = true;
  pendingDestroy_.push_back(o);
  for (Transform* c : o->transform().children()) MarkDestroyed(c->gameObject());
}

void World::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  component->destroyPending_ = true;
  pendingComponentDestroy_.push_back(component);
}

void World::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // Only a root object can survive on its own; like editors, take the whole tree along.
  object->transform().root()->gameObject()->persistent_ = true;
}

void World::FlushDestroys() {
  // Delayed destroys whose time has come.
  for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
    if (!it->object) {
      it = delayedDestroys_.erase(it);
    } else if (time_.time + 1e-6 >= it->at) {
      // The 1e-6 absorbs rounding: an entry for 15 is already due at 14.9999995. The object is
      // finished further down in this same call.
      MarkDestroyed(it->object.Get());
      it = delayedDestroys_.erase(it);
    } else {
      ++it;
    }
  }
  if (pendingDestroy_.empty() && pendingComponentDestroy_.empty()) return;

  // OnDisable runs only if OnEnable did, and OnDestroy only after an Awake. StopRoutinesOf merely
  // flags the routines; StepRoutines erases them later.
  auto finish = [this](Component* c) {
    StopRoutinesOf(c);
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    c->Kill();
  };

  // OnDestroy may destroy more; loop until nothing new is pending.
  std::vector<Component*> deadComponents;
  std::vector<GameObject*> deadObjects;
  while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    // With the queue moved to a local, OnDestroy can queue more components without disturbing this
    // walk; they wait for the next round.
    auto comps = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (Component* c : comps) {
      finish(c);
      deadComponents.push_back(c);
    }
    // Children made or parented under an object after it was marked (an effect placed on a car
    // that is going) go with it, or they would keep a parent that no longer exists.
    for (size_t i = 0; i < pendingDestroy_.size(); ++i) {
      // MarkDestroyed appends to the vector being walked, hence the index; appended objects get
      // their turn as well.
      for (Transform* c : pendingDestroy_[i]->transform().children()) MarkDestroyed(c->gameObject());
    }
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (GameObject* o : objs) {
      for (auto& c : o->components_) {
        if (!c->IsAlive()) continue;
        c->destroyPending_ = true;
        finish(c.get());
      }
      for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->ObjectDestroyed(*this, o);
      o->Kill();
      deadObjects.push_back(o);
    }
  }

  // The lists hold raw pointers and this test dereferences them, so they must be purged before the
  // erases below free the components.
  auto isDeadComponent = [](Component* c) { return !c->IsAlive(); };
  components_.erase(std::remove_if(components_.begin(), components_.end(), isDeadComponent), components_.end());
  pendingAwake_.erase(std::remove_if(pendingAwake_.begin(), pendingAwake_.end(), isDeadComponent), pendingAwake_.end());
  unstarted_.erase(std::remove_if(unstarted_.begin(), unstarted_.end(), isDeadComponent), unstarted_.end());
  for (auto* list : {&fixedList_, &updateList_, &lateList_}) {
    list->erase(std::remove_if(list->begin(), list->end(), isDeadComponent), list->end());
  }
  for (Component* c : deadComponents) {
    GameObject* o = c->owner_;
    if (!o->IsAlive()) continue;  // goes with its object below
    auto& v = o->components_;
    v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
  }
  // Unlink dead objects from living parents, then free them.
  for (GameObject* o : deadObjects) {
    Transform* p = o->transform().parent();
    // A dead parent needs no unlinking: destroying a car detaches the car from its living parent,
    // but not the wheels from the car.
    if (p && p->gameObject()->IsAlive()) p->DetachChild(&o->transform());
  }
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return !o->IsAlive(); }),
                 objects_.end());
}

GameObject* World::Find(std::string_view nameOrPath) const {
  size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    // "Car/Body/Door" takes a root named Car and asks its transform for "Body/Door". If that
    // fails, the search goes on, since another root may have the same name.
    std::string_view rootName = nameOrPath.substr(0, slash);
    for (auto& o : objects_) {
      if (o->destroyPending_ || o->transform().parent() || o->name() != rootName) continue;
      Transform* t = o->transform().Find(nameOrPath.substr(slash + 1));
      if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
    }
    return nullptr;
  }
  for (auto& o : objects_) {
    if (!o->destroyPending_ && o->activeInHierarchy() && o->name() == nameOrPath) return o.get();
  }
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (auto& o : objects_) {
    if (!o->destroyPending_ && o->activeInHierarchy() && o->tag() == tag) return o.get();
  }
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_) {
    if (!o->destroyPending_ && o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
  }
  return out;
}

// Unlike the finds, this includes inactive objects.
std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_) {
    if (!o->destroyPending_ && !o->transform().parent()) out.push_back(o.get());
  }
  return out;
}

GameObject* World::MainCamera() const { return FindWithTag("MainCamera"); }

}  // namespace engine
