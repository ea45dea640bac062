/*
 * Passes the order for a bought vehicle to the player's network object, and later picks out the
 * delivered car among this device's live ones.
 */
#include "game/shop/shop_delivery.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/net/sync_car.h"
#include "game/character/player_controller_links.h"

namespace game {

void RequestVehicleDelivery(PlayerNet& player, int n) { player.CallCmdCreateCar(n); }

engine::GameObject* NewestOwnVehicle(engine::World& world) {
  SyncCar* newest = nullptr;
  for (SyncCar* car : world.FindObjectsOfType<SyncCar>()) {
    if (!car->hasAuthority() || car->VehicleDestroyed) continue;
    // The highest netId counts as the newest.
    if (!newest || car->netId() > newest->netId()) newest = car;
  }
  return newest ? newest->gameObject() : nullptr;
}

}  // namespace game
