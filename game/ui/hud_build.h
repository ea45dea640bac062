#pragma once
// BuildHud: the HUD content of the "Map" scene, under the camera rig (the main camera's root):
// a screen canvas with every element UI_element refers to, each named after the field that holds
// it (TextPlayerHP, TextPlayerMoney, PanelPlayerRespawn, ButtonTakeMoney, PanelShop, ButtonExit,
// ...), the on-foot and vehicle touch controls under the names ControllerButton and the vehicle
// input look up, the UI_element itself and the game scene's Localization with its SceneGame.
//
// Scene objects outside the rig are found by name when the map has them: "Directional Light"
// (the sun), "Skybox", "PointSpawnPlayer" (its children are the respawn points). Without a
// "PointSpawnPlayer" a root object of that name is made with four points around the origin.
// Call it from the map scene's build, after the rig exists and before the player is spawned.
namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

class UI_element;

UI_element* BuildHud(engine::World& world, engine::GameObject* cameraRig);

}  // namespace game
