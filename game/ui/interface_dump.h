#pragma once
// The interface's dump sections (automation): what the HUD and the menu show right now.
//   HudDump:  {} when the scene has no HUD; else health text and colour, money text and displayed
//             value, change text and colour, latency, respawn panel shown / countdown shown /
//             seconds left, free-money timer and whether its button is shown, the ad flag,
//             which panels are shown, and the applied settings (far clipping distance, the sun's
//             shadows, listener volume).
//   MenuDump: {} when the scene has no menu; else every menu label by element name, the slider
//             values with their labels, the highlighted language and shadow buttons, the money
//             text, whether the loading panel, update notice and settings panel are shown.
//   InterfaceDump: {"hud": ..., "menu": ...}, the section the game installs as "interface" (the
//             game adds the consent dialog of game/online to "menu" as "consent").
#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace game {

nlohmann::json HudDump(engine::World& world);
nlohmann::json MenuDump(engine::World& world);
nlohmann::json InterfaceDump(engine::World& world);

}  // namespace game
