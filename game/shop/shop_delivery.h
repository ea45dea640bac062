#pragma once
// Delivery of a bought vehicle: the local networked player asks the server to create vehicle n
// for it (CmdCreateCar). The server keeps at most one live vehicle per connection (CarSpawner):
// making the new one first takes the player's previous one off the server and every peer, with
// no blast and no damage, so a delivery never hurts whoever stands beside the old car. The
// offline game is its own server and behaves the same. The new vehicle places itself beside the
// player once this device has taken it over (SyncCar).
namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

class PlayerNet;

void RequestVehicleDelivery(PlayerNet& player, int n);

// The newest vehicle this device drives (its own delivery), or nullptr.
engine::GameObject* NewestOwnVehicle(engine::World& world);

}  // namespace game
