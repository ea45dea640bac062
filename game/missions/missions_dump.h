#pragma once
// The dump sections of the missions (docs/automation.md):
//   missions  the controller: IdTask, state, clocks, the two lines, counts, levels, markers
//   enemies   every enemy: entity, level, health, mode, position, gun, rounds, stock, flags
//   boxes     every money box (id, amount, collected, shown) and the ids collected
namespace engine {
class App;
}

namespace game {

void InstallMissionsDump(engine::App& app);

}  // namespace game
