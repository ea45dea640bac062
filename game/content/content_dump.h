#pragma once
// The "targets" section of the automation dump: every test target and practice board of the map
// with its health and the hits it took, so a script can check that its shots and blows landed.
//   "targets": [{"name": "TargetBoard_4", "health": 958, "hits": 3, "damage": 42}, ...]
namespace engine {
class App;
}

namespace game {

void InstallContentDump(engine::App& app);

}  // namespace game
