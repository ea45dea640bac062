// World: construction and teardown, template instantiation and the frame loop. The object store
// with its destroy queue is in world_objects.cpp, the scenes in world_scenes.cpp, the routine
// scheduler in world_routines.cpp.
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

World::World(uint64_t seed) : random_(seed) {}

World::~World() {
  // Tear down like a final scene unload: every component hears OnDestroy once.
  for (auto& o : objects_) MarkDestroyed(o.get());
  FlushDestroys();
  routines_.clear();
}

// --- templates ---

GameObject* World::Instantiate(std::string_view path, const Vec3& position, const Quat& rotation,
                               GameObject* parent) {
  const Resources::Factory* f = resources_.GetTemplate(path);
  if (!f) {
    log::Error("Instantiate: no template at \"" + std::string(path) +
               "\"; register it with World::resources().RegisterTemplate first");
    return nullptr;
  }
  return Build([&]() -> GameObject* {
    GameObject* o = (*f)(*this);
    if (!o) return nullptr;
    if (parent) o->transform().SetParent(&parent->transform(), false);
    o->transform().SetPositionAndRotation(position, rotation);
    return o;
  });
}

// --- the frame ---

// Components added while a list is walked (index n and on) wait for the next frame, like a new
// component's Start. Components relisted meanwhile join the pass at their place when the pass
// has not reached it yet, so a pass calls exactly what one over every component would.
template <class Visit>
void World::Walk(std::vector<Component*>& list, uint8_t bit, Visit visit) {
  const size_t n = list.size();
  walk_.bit = bit;
  walk_.at = 0;
  walk_.ahead.clear();
  walk_.behind.clear();
  std::vector<Component*> out;
  out.swap(walkOut_);
  out.clear();
  out.reserve(n);
  size_t i = 0, a = 0;
  for (;;) {
    Component* c = nullptr;
    if (a < walk_.ahead.size() && (i >= n || walk_.ahead[a]->order_ < list[i]->order_)) {
      c = walk_.ahead[a++];
    } else if (i < n) {
      c = list[i++];
    } else {
      break;
    }
    walk_.at = c->order_;
    if (visit(c)) {
      out.push_back(c);
    } else {
      c->listed_ &= static_cast<uint8_t>(~bit);
    }
  }
  walk_.bit = 0;
  out.insert(out.end(), list.begin() + static_cast<long>(n), list.end());
  if (!walk_.behind.empty()) {
    const auto mid = out.insert(out.end(), walk_.behind.begin(), walk_.behind.end());
    std::inplace_merge(out.begin(), mid, out.end(), [](Component* x, Component* y) { return x->order_ < y->order_; });
  }
  list.swap(out);
  walkOut_.swap(out);
}

template <class Call>
void World::RunPhase(std::vector<Component*>& list, uint8_t bit, Call call) {
  Walk(list, bit, [&](Component* c) {
    if (c->notImplemented_ & bit) return false;
    if (!Runs(c)) return false;  // parked
    if (c->started_) call(c);
    return !(c->notImplemented_ & bit);
  });
}

std::vector<Component*>& World::ListOf(uint8_t bit) {
  switch (bit) {
    case Component::kFixedBit: return fixedList_;
    case Component::kUpdateBit: return updateList_;
    case Component::kLateBit: return lateList_;
    default: return unstarted_;
  }
}

void World::Relist(Component* c) {
  if (!c->IsAlive() || !Runs(c)) return;
  auto byOrder = [](Component* x, Component* y) { return x->order_ < y->order_; };
  for (uint8_t bit : {Component::kFixedBit, Component::kUpdateBit, Component::kLateBit, Component::kStartBit}) {
    if (c->listed_ & bit) continue;
    if (bit == Component::kStartBit ? c->started_ : (c->notImplemented_ & bit) != 0) continue;
    c->listed_ |= bit;
    std::vector<Component*>& into =
        walk_.bit == bit ? (c->order_ > walk_.at ? walk_.ahead : walk_.behind) : ListOf(bit);
    into.insert(std::upper_bound(into.begin(), into.end(), c, byOrder), c);
  }
}

void World::Frame(float dt) {
  if (dt < 0) dt = 0;
  time_.deltaTime = dt;
  time_.time += dt;
  time_.frameCount++;
  CurrentRoutineClock() = {time_.time, time_.frameCount};

  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->FrameStart(*this);

  // Start before anything else of this frame touches a new component. Only components that have
  // not started are looked at; one that is still disabled waits for a later frame.
  if (!unstarted_.empty()) {
    Walk(unstarted_, Component::kStartBit, [](Component* c) {
      if (!c->IsAlive() || c->started_ || c->destroyPending_) return false;
      if (!Runs(c)) return false;  // parked until it runs
      if (!c->awoken_) return true;
      c->started_ = true;
      c->Start();
      return false;
    });
  }

  fixedAccumulator_ += dt;
  const double step = time_.fixedDeltaTime;
  while (fixedAccumulator_ + 1e-9 >= step) {
    fixedAccumulator_ -= step;
    RunPhase(fixedList_, Component::kFixedBit, [](Component* c) { c->FixedUpdate(); });
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->FixedStep(*this, time_.fixedDeltaTime);
  }

  RunPhase(updateList_, Component::kUpdateBit, [](Component* c) { c->Update(); });

  StepRoutines();

  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->Animate(*this, dt);

  RunPhase(lateList_, Component::kLateBit, [](Component* c) { c->LateUpdate(); });

  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->FrameEnd(*this);

  FlushDestroys();
  if (pendingScene_ >= 0) DoSceneLoad(pendingScene_);
}

}  // namespace engine
