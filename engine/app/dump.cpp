/*
 * Builds a JSON snapshot of the world, basic facts first and then one entry per registered
 * section, and can write it to a file. Sections are callbacks that run anew at each Build, so they
 * report the state of that moment.
 */
#include "engine/app/dump.h"

#include <fstream>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

void Dumper::AddSection(std::string name, Section fn) { sections_.push_back({std::move(name), std::move(fn)}); }

nlohmann::json Dumper::Build(World& world) const {
  nlohmann::json doc = DumpWorldBasics(world);
  // Sections run in the order they were added; a repeated name, or one such as "time", overwrites
  // the earlier entry.
  for (auto& [name, fn] : sections_) doc[name] = fn(world);
  return doc;
}

bool Dumper::WriteFile(World& world, const std::string& path) const {
  // Opened before Build, so an unwritable path runs no section.
  std::ofstream out(path);
  if (!out) {
    log::Error("dump: cannot write " + path);
    return false;
  }
  out << Build(world).dump(2) << "\n";
  return static_cast<bool>(out);
}

nlohmann::json DumpWorldBasics(World& world) {
  nlohmann::json doc;
  doc["time"] = world.time().time;
  doc["frame"] = world.time().frameCount;
  doc["scene"] = world.activeSceneName();
  doc["sceneIndex"] = world.activeSceneIndex();
  nlohmann::json objects = nlohmann::json::array();
  for (auto& o : world.AllObjects()) {
    if (o->destroyPending()) continue;
    Vec3 p = o->transform().position();
    objects.push_back({{"name", o->name()},
                       {"tag", o->tag()},
                       {"layer", o->layer()},
                       {"active", o->activeInHierarchy()},
                       {"position", {p.x, p.y, p.z}}});
  }
  doc["objects"] = std::move(objects);
  return doc;
}

}  // namespace engine
