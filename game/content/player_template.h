#pragma once
// The player template: the body every player entity is built from, local or remote.
//
//   Player (tag "Player", layer 11; capsule mover, ragdoll switch, PlayerController,
//   |        ControllerButton, and for the networked template NetworkIdentity, SyncPlayer, SyncPlayerHP)
//   +- Hips            ragdoll main body (PlayerController.RigidPlayerMesh)
//   |  +- BoneAbdomen  spine body, bent while aiming a long weapon
//   |  |  +- Head
//   |  |  +- RightHand the weapon bone (PlayerController.WeaponBone)
//   |  +- LeftUpLeg, RightUpLeg
//   +- PointCam        the point the third-person camera follows
//   +- NamePlate       name and health bar shown over other players
//
// Limbs are tagged "Player" (a hit on a limb names no entity and so changes no health, and leaves
// no bullet hole) and sit on the ragdoll layer; only the root's capsule carries the entity name.
// Shots and punches of the local player leave out layer 11, its own capsule.
#include <string_view>

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace game {

inline constexpr std::string_view kPlayerTemplatePath = "PrefPlayer/Player";

struct PlayerBuildOptions {
  // With the networked player and its health (the registered template). Without them the person
  // runs on its own: full health, requests go nowhere (tests give it a PlayerNet of their own).
  bool networked = true;
};

engine::GameObject* BuildPlayer(engine::World& world, const PlayerBuildOptions& options = {});
// Registers kPlayerTemplatePath (networked) with the world's resources.
void RegisterPlayerTemplate(engine::World& world);

}  // namespace game
