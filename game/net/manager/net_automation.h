#pragma once
// Automation of the networked game (docs/automation.md): the script action {"net": OP, ...} that
// makes the local player's networked requests directly, {"damage": N} (a hit of N on the HUD's
// local player, decided where health is decided), and the dump sections "players" (every
// player entity this process holds) and "chat" (the chat's lines as shown).
#include <nlohmann/json.hpp>

namespace engine {
class App;
class World;
}  // namespace engine

namespace game {

void InstallNetAutomation(engine::App& app);
nlohmann::json DumpPlayers(engine::World& world);
nlohmann::json DumpChat(engine::World& world);

}  // namespace game
