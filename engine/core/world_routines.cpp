// World, part: the routine scheduler (Component::StartCoroutine): start, stop and resume each
// frame. The rest of World is in world.cpp.
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

int World::StartRoutine(Component* owner, Routine routine) {
  if (!owner || owner->destroyPending_ || !owner->gameObject()->activeInHierarchy()) {
    log::Warning("StartCoroutine: the component's object is inactive or destroyed; the routine does not run");
    return 0;
  }
  int id = nextRoutineId_++;
  auto runner = std::make_unique<RoutineRunner>(std::move(routine));
  RoutineRunner* raw = runner.get();
  routines_.push_back({id, owner, std::move(runner)});
  CurrentRoutineClock() = {time_.time, time_.frameCount};
  raw->Begin();
  return id;
}

void World::StopRoutine(int id) {
  for (auto& r : routines_) {
    if (r.id == id) r.dead = true;
  }
}

void World::StopRoutinesOf(const Component* owner) {
  for (auto& r : routines_) {
    if (r.owner == owner) r.dead = true;
  }
}

size_t World::RoutineCount() const {
  size_t n = 0;
  for (auto& r : routines_) n += r.dead ? 0 : 1;
  return n;
}

void World::StepRoutines() {
  CurrentRoutineClock() = {time_.time, time_.frameCount};
  // Routines started while stepping begin at once and are stepped from the next frame on.
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& r = routines_[i];
    if (r.dead) continue;
    if (r.runner->Finished()) {
      r.dead = true;
      continue;
    }
    RoutineRunner* runner = r.runner.get();
    bool running = runner->Step(time_.time, time_.frameCount);
    if (!running) routines_[i].dead = true;  // routines_ may have grown: index again
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r.dead; }),
                  routines_.end());
}

}  // namespace engine
