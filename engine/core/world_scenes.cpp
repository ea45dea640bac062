// World, part: the scenes by name and index, their single-mode loading and the scene-loaded
// listeners. The rest of World is in world.cpp.
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

void World::RegisterScene(std::string name, std::function<void(World&)> build) {
  scenes_.push_back({std::move(name), std::move(build)});
}

// The first match wins when two scenes share a name; the later one is then reachable by index
// only.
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
  // Only notes the request: true means the index is valid, not that the scene is loaded. A second
  // call before the load replaces the first.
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
  // Cleared before the build and the listeners run, so a LoadScene call made by one of them stays
  // pending.
  pendingScene_ = -1;
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->SceneUnloading(*this);
  for (auto& o : objects_) {
    // The root decides: a child of a persistent root survives whatever its own flag says.
    if (!o->transform().root()->gameObject()->persistent_) MarkDestroyed(o.get());
  }
  FlushDestroys();
  activeSceneIndex_ = index;
  activeSceneName_ = scenes_[static_cast<size_t>(index)].name;
  BeginBuild();
  scenes_[static_cast<size_t>(index)].build(*this);
  EndBuild();
  // Iterates over a copy because a listener may add or remove listeners; one removed during this
  // loop is still called this time.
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

}  // namespace engine
