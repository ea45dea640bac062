#pragma once
// The web service's part of the "Menu" scene: phpForm filling the shared server list, the
// statistics panel (ChekPlayer), the install and activity reporter (RegDownloadGame) and the
// cross-promotion banner (AdsMyGames with PanelBaner). Objects are named after their fields.
namespace engine {
class Button;
class GameObject;
class World;
}  // namespace engine

namespace game {

void BuildMenuOnline(engine::World& w, engine::GameObject* canvas, engine::GameObject* serverList,
                     engine::Button* refresh);

}  // namespace game
