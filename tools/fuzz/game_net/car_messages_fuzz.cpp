// Any bytes as what a networked car receives: its initial or delta form (as a client reads it),
// or the arguments of one of its commands and remote calls (its damage commands included), or of
// the player's CmdCreateCar (as the server's dispatcher hands them over). Never a crash; a command never leaves a position or
// rotation that is not a number in the car's state; an initial form read cleanly writes back the
// same bytes.
//
// Input: byte 0 picks the message (0 initial form, 1 delta, 2.. a call of the table below), the
// rest is the body.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_reader.h"
#include "engine/net/net_writer.h"
#include "engine/net/remote_calls.h"
#include "game/net/sync_car.h"
#include "game/net/sync_car_damage.h"
#include "game/net/sync_car_ids.h"
#include "game/net/sync_player.h"
#include "game/net/sync_player_ids.h"

namespace {

const uint32_t kCarCalls[] = {
    game::sync_car_ids::CmdProvidePositionToServer, game::sync_car_ids::CmdProvideRotationToServer,
    game::sync_car_ids::CmdGetInCar,                game::sync_car_ids::CmdGetOffCar,
    game::sync_car_ids::RpcGetInCar,                game::sync_car_ids::RpcGetOffCar,
};
// Handled by the car's second behaviour, SyncCarDamage.
const uint32_t kDamageCalls[] = {game::sync_car_ids::CmdVehicleShot, game::sync_car_ids::CmdPlayerShot};

bool Finite(const engine::Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  engine::log::SetQuiet(true);
  engine::World world;
  engine::GameObject* o = world.CreateObject("Vehicle 1");
  auto* car = o->AddComponent<game::SyncCar>();
  auto* damage = o->AddComponent<game::SyncCarDamage>();
  auto* player = world.CreateObject("Player 2")->AddComponent<game::SyncPlayer>();
  const std::span<const uint8_t> body(data + 1, size - 1);
  engine::net::NetReader r(body);
  const uint8_t pick = data[0];

  if (pick < 2) {
    const bool initial = pick == 0;
    car->OnDeserialize(r, initial);
    if (initial && r.Ok() && r.AtEnd()) {
      engine::net::NetWriter w;
      car->OnSerialize(w, true);
      auto back = w.Data();
      if (back.size() != body.size() || !std::equal(back.begin(), back.end(), body.begin())) std::abort();
    }
    // The following steps must cope with whatever arrived.
    for (int i = 0; i < 3; ++i) world.Frame(0.02f);
    return 0;
  }

  const size_t n = sizeof(kCarCalls) / sizeof(kCarCalls[0]);
  const size_t nd = sizeof(kDamageCalls) / sizeof(kDamageCalls[0]);
  const size_t index = size_t(pick - 2);
  if (index > n + nd) return 0;
  const uint32_t id = index < n ? kCarCalls[index] : index == n ? game::sync_player_ids::CmdCreateCar : kDamageCalls[index - n - 1];
  const engine::net::RemoteCallInfo* info = engine::net::FindRemoteCall(id);
  if (!info) std::abort();  // every call of the table is registered
  engine::net::NetworkBehaviour& target = index < n    ? static_cast<engine::net::NetworkBehaviour&>(*car)
                                          : index == n ? static_cast<engine::net::NetworkBehaviour&>(*player)
                                                       : static_cast<engine::net::NetworkBehaviour&>(*damage);
  if (info->invoke(target, r) && info->isCommand) {
    // What the server took from a command is a place and a turn a car can have.
    if (!engine::IsFinite(car->SyncPosCar.value()) || !Finite(car->SyncRotCar.value())) std::abort();
    if (!std::isfinite(car->SyncSpeedCar.value())) std::abort();
  }
  for (int i = 0; i < 2; ++i) world.Frame(0.02f);
  return 0;
}
