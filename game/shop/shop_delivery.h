#pragma once
// Delivery of a bought vehicle: asks the server, through the local networked player, to create
// vehicle n beside this player; the player's previous vehicle goes first.
namespace engine {
class GameObject;
}

namespace game {

class SyncPlayer;

// previous: the vehicle delivered to this player before (Shop::SpawnVehicle), or nullptr.
void RequestVehicleDelivery(SyncPlayer& player, int n, engine::GameObject* previous);

}  // namespace game
