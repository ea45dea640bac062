#pragma once
// Build versions: the application's own ("1.0"), one per world, and the order of two versions.
//
// Contract:
// - BuildVersion::Of(world) is the world's application version, set once at start-up from the
//   settings ("application.version") or the command line; "1.0" until then.
// - CompareBuildVersions orders dotted versions part by part as numbers, so "1.10" comes after
//   "1.9" and "1.2" equals "1.2.0". A part's leading digits are its number; what follows them
//   ("1.2rc") breaks a tie as text. A version without any digit (the empty text) is older than
//   every version that has one. Returns <0, 0 or >0 like strcmp.
#include <string>
#include <string_view>

#include "engine/core/system.h"

namespace engine {
class World;
}

namespace game {

class BuildVersion : public engine::System {
 public:
  std::string version = "1.0";
  static BuildVersion& Of(engine::World& world);
};

int CompareBuildVersions(std::string_view a, std::string_view b);
inline bool IsNewerBuild(std::string_view candidate, std::string_view current) {
  return CompareBuildVersions(candidate, current) > 0;
}

}  // namespace game
