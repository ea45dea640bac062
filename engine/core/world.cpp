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

// --- objects ---

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  auto o = std::make_unique<GameObject>(this, std::move(name));
  GameObject* raw = o.get();
  raw->id_ = nextObjectId_++;
  objects_.push_back(std::move(o));
  if (parent) raw->transform().SetParent(&parent->transform(), false);
  return raw;
}

void World::Register(Component* c) {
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

void World::ComponentAwakeAndEnable(Component* c) {
  if (c->destroyPending_ || !c->owner_->activeInHierarchy()) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  if (c->enabled_ && !c->enabledCalled_ && !c->destroyPending_ && c->owner_->activeInHierarchy()) {
    c->enabledCalled_ = true;
    c->OnEnable();
  }
}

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
  if (delay > 0) {
    delayedDestroys_.push_back({Ref<GameObject>(object), time_.time + delay});
    return;
  }
  MarkDestroyed(object);
}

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
      MarkDestroyed(it->object.Get());
      it = delayedDestroys_.erase(it);
    } else {
      ++it;
    }
  }
  if (pendingDestroy_.empty() && pendingComponentDestroy_.empty()) return;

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
    auto comps = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (Component* c : comps) {
      finish(c);
      deadComponents.push_back(c);
    }
    // Children made or parented under an object after it was marked (an effect placed on a car
    // that is going) go with it, or they would keep a parent that no longer exists.
    for (size_t i = 0; i < pendingDestroy_.size(); ++i) {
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
    if (p && p->gameObject()->IsAlive()) p->DetachChild(&o->transform());
  }
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return !o->IsAlive(); }),
                 objects_.end());
}

GameObject* World::Find(std::string_view nameOrPath) const {
  size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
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

std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_) {
    if (!o->destroyPending_ && !o->transform().parent()) out.push_back(o.get());
  }
  return out;
}

GameObject* World::MainCamera() const { return FindWithTag("MainCamera"); }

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

// --- scenes ---

void World::RegisterScene(std::string name, std::function<void(World&)> build) {
  scenes_.push_back({std::move(name), std::move(build)});
}

int World::SceneIndex(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i) {
    if (scenes_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

bool World::LoadScene(std::string_view name) {
  int i = SceneIndex(name);
  if (i < 0) {
    log::Error("LoadScene: no scene named \"" + std::string(name) + "\"");
    return false;
  }
  return LoadScene(i);
}

bool World::LoadScene(int index) {
  if (index < 0 || index >= static_cast<int>(scenes_.size())) {
    log::Error("LoadScene: no scene with index " + std::to_string(index));
    return false;
  }
  pendingScene_ = index;
  return true;
}

bool World::LoadSceneNow(int index) {
  if (index < 0 || index >= static_cast<int>(scenes_.size())) {
    log::Error("LoadScene: no scene with index " + std::to_string(index));
    return false;
  }
  DoSceneLoad(index);
  return true;
}

void World::DoSceneLoad(int index) {
  pendingScene_ = -1;
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->SceneUnloading(*this);
  for (auto& o : objects_) {
    if (!o->transform().root()->gameObject()->persistent_) MarkDestroyed(o.get());
  }
  FlushDestroys();
  activeSceneIndex_ = index;
  activeSceneName_ = scenes_[static_cast<size_t>(index)].name;
  BeginBuild();
  scenes_[static_cast<size_t>(index)].build(*this);
  EndBuild();
  auto listeners = sceneLoaded_;
  for (auto& l : listeners) l.second(index);
}

int World::AddSceneLoadedListener(std::function<void(int)> fn) {
  int id = nextListenerId_++;
  sceneLoaded_.push_back({id, std::move(fn)});
  return id;
}

void World::RemoveSceneLoadedListener(int id) {
  sceneLoaded_.erase(std::remove_if(sceneLoaded_.begin(), sceneLoaded_.end(), [id](auto& p) { return p.first == id; }),
                     sceneLoaded_.end());
}

// --- routines ---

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
