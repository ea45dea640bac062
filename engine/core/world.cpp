// World: construction and teardown, template instantiation and the frame loop. The object store
// with its destroy queue is in world_objects.cpp, the scenes in world_scenes.cpp, the routine
// scheduler in world_routines.cpp.
#include "engine/core/world.h"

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

// Components added while the phase runs (index n and on) wait for the next frame, like a new
// component's Start. A component whose base version of the phase ran leaves the list for good.
template <class Call>
void World::RunPhase(std::vector<Component*>& list, uint8_t bit, Call call) {
  const size_t n = list.size();
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (c->notImplemented_ & bit) continue;
    if (c->started_ && Runs(c)) call(c);
    if (c->notImplemented_ & bit) continue;
    list[kept++] = c;
  }
  list.erase(list.begin() + static_cast<long>(kept), list.begin() + static_cast<long>(n));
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
    std::vector<Component*> waiting = std::move(unstarted_);
    unstarted_.clear();
    for (size_t i = 0; i < waiting.size(); ++i) {
      Component* c = waiting[i];
      if (!c->IsAlive() || c->started_) continue;
      if (c->destroyPending_) continue;
      if (c->awoken_ && Runs(c)) {
        c->started_ = true;
        c->Start();
      } else {
        unstarted_.push_back(c);
      }
    }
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
