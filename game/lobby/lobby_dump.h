#pragma once
// The dump section "lobby" (docs/automation.md): the master client of this world, its
// connection, the address the master server reported, the list on show with each entry's text
// and whether it can be chosen, where the list came from (cache or fresh) and the timers.
#include <nlohmann/json.hpp>

namespace engine {
class App;
class World;
}  // namespace engine

namespace game {

nlohmann::json LobbyDump(engine::World& world);
void InstallLobbyAutomation(engine::App& app);

}  // namespace game
