#pragma once
// State dumps: one JSON document of what the game looks like at a moment, written by the script
// step {"dump": "file.json"}. The engine writes time, scene and objects; each module and the game
// add a section of their own (UI texts, saved keys, the local player, ...).
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class World;

class Dumper {
 public:
  using Section = std::function<nlohmann::json(World&)>;
  void AddSection(std::string name, Section fn);
  nlohmann::json Build(World& world) const;
  bool WriteFile(World& world, const std::string& path) const;

 private:
  std::vector<std::pair<std::string, Section>> sections_;
};

// time, frame, scene name and index, and every scene object (name, tag, active, world position).
nlohmann::json DumpWorldBasics(World& world);

}  // namespace engine
