#include "game/shop/shop_delivery.h"

#include <string>

#include "engine/core/log.h"
#include "game/net/sync_player.h"

namespace game {

void RequestVehicleDelivery(SyncPlayer& player, int n, engine::GameObject* previous) {
  (void)player;
  (void)previous;
  engine::log::Warning("shop: vehicle " + std::to_string(n) + " cannot be delivered in this build");
}

}  // namespace game
