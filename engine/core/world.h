#pragma once
// World: every scene object, the active scene, the templates, the clock, the random generator,
// the input snapshot and the engine systems; and the frame loop that drives them (the order is
// written down in system.h).
//
// Scenes are registered by name; their index is the order of registration ("Menu" 0, "Map" 1).
// LoadScene is single mode and takes effect at the end of the frame: every object not marked
// DontDestroyOnLoad is destroyed, the new scene is built, then the scene-loaded listeners hear its
// index. Objects built inside a scene build or a template instantiation get Awake and OnEnable once
// the whole tree exists, so a component can find its siblings in Awake.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

namespace engine {

class World {
 public:
  explicit World(uint64_t seed = 1);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- objects ---
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Destroyed at the end of this frame, or of the first frame whose time reached now + delay.
  void Destroy(GameObject* object, float delay = 0);
  void Destroy(Component* component);
  void DontDestroyOnLoad(GameObject* object);
  // Active objects only: a name, or a path "Root/Child/Leaf" from a root object.
  GameObject* Find(std::string_view nameOrPath) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  std::vector<GameObject*> RootObjects() const;
  const std::vector<std::unique_ptr<GameObject>>& AllObjects() const { return objects_; }
  // The first active object tagged "MainCamera".
  GameObject* MainCamera() const;

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : components_) {
      if (c->destroyPending_) continue;
      if (!includeInactive && !c->isActiveAndEnabled()) continue;
      if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : components_) {
      if (c->destroyPending_) continue;
      if (!includeInactive && !c->isActiveAndEnabled()) continue;
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
  }

  // --- templates ---
  Resources& resources() { return resources_; }
  const Resources& resources() const { return resources_; }
  // Builds a fresh copy of the template at a pose; nullptr (and a log line) for an unknown path.
  GameObject* Instantiate(std::string_view path, const Vec3& position = Vec3(0),
                          const Quat& rotation = Quat(1, 0, 0, 0), GameObject* parent = nullptr);
  // Runs fn with Awake/OnEnable of everything it creates held back until it returns.
  GameObject* Build(const std::function<GameObject*()>& fn);

  // --- scenes ---
  void RegisterScene(std::string name, std::function<void(World&)> build);
  int SceneIndex(std::string_view name) const;  // -1 when unknown
  bool LoadScene(std::string_view name);
  bool LoadScene(int index);
  // Loads at once (program start-up, tests); normal code uses LoadScene.
  bool LoadSceneNow(int index);
  const std::string& activeSceneName() const { return activeSceneName_; }
  int activeSceneIndex() const { return activeSceneIndex_; }
  bool sceneLoadPending() const { return pendingScene_ >= 0; }
  int AddSceneLoadedListener(std::function<void(int index)> fn);
  void RemoveSceneLoadedListener(int id);

  // --- systems ---
  // A system may be added at any time, also from inside another system's frame hook (a per-world
  // service made on first use, see engine/core/service.h); the frame loop walks them by index.
  template <class T>
  T* AddSystem(std::unique_ptr<T> s) {
    T* raw = s.get();
    systems_.push_back({&typeid(T), std::move(s)});
    return raw;
  }
  template <class T>
  T* GetSystem() const {
    // Components ask every frame: compare the type_info addresses first (one per type in a
    // program), and the names only when they differ.
    const std::type_info& want = typeid(T);
    for (auto& e : systems_) {
      if (e.info == &want) return static_cast<T*>(e.system.get());
    }
    for (auto& e : systems_) {
      if (*e.info == want) return static_cast<T*>(e.system.get());
    }
    return nullptr;
  }

  // --- clock, randomness, input ---
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Input& input() { return input_; }
  const Input& input() const { return input_; }

  // --- the frame ---
  void Frame(float dt);
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Calls fn(component) for every live component of an object that is active and enabled.
  // Used by systems to deliver callbacks (IK passes, physics contacts).
  template <class Fn>
  void ForEachActiveComponent(GameObject* object, Fn&& fn) {
    for (size_t i = 0; i < object->components_.size(); ++i) {
      Component* c = object->components_[i].get();
      if (!c->destroyPending_ && c->isActiveAndEnabled()) fn(c);
    }
  }

  // Routines (used by Component::StartCoroutine).
  int StartRoutine(Component* owner, Routine routine);
  void StopRoutine(int id);
  void StopRoutinesOf(const Component* owner);
  size_t RoutineCount() const;

 private:
  friend class GameObject;
  friend class Component;

  struct SystemEntry {
    const std::type_info* info;
    std::unique_ptr<System> system;
  };
  struct RoutineEntry {
    int id;
    Component* owner;
    std::unique_ptr<RoutineRunner> runner;
    bool dead = false;
  };
  struct DelayedDestroy {
    Ref<GameObject> object;
    double at;
  };

  void Register(Component* c);
  // Whether the frame loop calls this component now: live, enabled, its object active.
  static bool Runs(const Component* c) {
    return !c->destroyPending_ && c->enabled_ && c->owner_->activeInHierarchy_;
  }
  void ComponentAwakeAndEnable(Component* c);
  void MarkDestroyed(GameObject* o);
  void FlushDestroys();
  void DoSceneLoad(int index);
  void StepRoutines();
  void BeginBuild() { ++building_; }
  void EndBuild();
  bool building() const { return building_ > 0; }

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;  // creation order; the frame loop walks this
  std::vector<Component*> pendingAwake_;
  std::vector<Component*> unstarted_;   // registered, Start not yet called
  // Per phase, the components that may implement it, in registration order; one whose base
  // version runs is dropped for good, one that does not run (disabled, its object inactive) is
  // parked until Relist brings it back, so that a city of switched-off parts costs nothing.
  std::vector<Component*> fixedList_, updateList_, lateList_;
  template <class Call>
  void RunPhase(std::vector<Component*>& list, uint8_t bit, Call call);
  // One pass over a frame-loop list in order; visit returns whether the component stays.
  template <class Visit>
  void Walk(std::vector<Component*>& list, uint8_t bit, Visit visit);
  // Puts a component that runs again back into every list it belongs in, at its place.
  void Relist(Component* c);
  std::vector<Component*>& ListOf(uint8_t bit);
  // The pass in progress: its list's bit, the order of the component it is at, and the
  // components relisted meanwhile that come after it (visited in this pass) or before it.
  struct WalkState {
    uint8_t bit = 0;
    uint64_t at = 0;
    std::vector<Component*> ahead, behind;
  };
  WalkState walk_;
  std::vector<Component*> walkOut_;
  uint64_t nextOrder_ = 1;
  std::vector<GameObject*> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<RoutineEntry> routines_;
  std::vector<SystemEntry> systems_;
  struct SceneDef {
    std::string name;
    std::function<void(World&)> build;
  };
  std::vector<SceneDef> scenes_;
  std::vector<std::pair<int, std::function<void(int)>>> sceneLoaded_;
  int nextListenerId_ = 1;
  int nextRoutineId_ = 1;
  uint64_t nextObjectId_ = 1;
  int pendingScene_ = -1;
  std::string activeSceneName_;
  int activeSceneIndex_ = -1;
  int building_ = 0;
  bool quitRequested_ = false;
  double fixedAccumulator_ = 0;
  Time time_;
  Random random_;
  Input input_;
  Resources resources_;
};

}  // namespace engine
