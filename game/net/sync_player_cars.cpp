// SyncPlayer: vehicles made for the player (CmdCreateCar).
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/remote_calls.h"
#include "game/net/car_spawner.h"
#include "game/net/sync_player.h"
#include "game/net/sync_player_ids.h"

namespace game {

namespace {
const bool kCarCallRegistered = [] {
  engine::net::RegisterCommand<&SyncPlayer::CmdCreateCar>(sync_player_ids::CmdCreateCar, "CmdCreateCar", 0);
  return true;
}();
}  // namespace

void SyncPlayer::CallCmdCreateCar(int32_t idCar) { CallCommand(sync_player_ids::CmdCreateCar, idCar); }

void SyncPlayer::CmdCreateCar(int32_t idCar) {
  // No one presses the shop's or the test panel's button faster: a flood makes one car, not one
  // spawn and one removal on every peer per request.
  const double now = world().time().time;
  if (now < TimeNextCreateCar) {
    if (now >= TimeNextCreateCarLog) {
      engine::log::Warning("CmdCreateCar: " + gameObject()->name() + " asks for cars too often; dropped");
      TimeNextCreateCarLog = now + 1;
    }
    return;
  }
  TimeNextCreateCar = now + kCreateCarInterval;
  // Made beside the asking player (its own device places it there too once it takes it over).
  CarSpawner::Of(world()).CreateCarFor(connectionToClient(), idCar, transform().position());
}

}  // namespace game
