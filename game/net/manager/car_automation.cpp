#include "game/net/manager/car_automation.h"

#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/message.h"
#include "engine/net/net_system.h"
#include "engine/net/protocol.h"
#include "engine/physics/rigid_body.h"
#include "game/net/sync_car.h"
#include "game/net/sync_car_ids.h"
#include "game/net/sync_player.h"

namespace game {

using nlohmann::json;

SyncCar* OwnCar(engine::World& world) {
  SyncCar* best = nullptr;
  for (SyncCar* c : world.FindObjectsOfType<SyncCar>()) {
    if (c->hasAuthority() && c->isClient() && (!best || c->netId() > best->netId())) best = c;
  }
  return best;
}

namespace {

SyncCar* CarNamed(engine::World& world, const std::string& entity) {
  for (SyncCar* c : world.FindObjectsOfType<SyncCar>()) {
    if (c->gameObject()->name() == entity) return c;
  }
  return nullptr;
}

// The car the player of that (synchronised) name drives, as this device sees it.
SyncCar* CarDrivenBy(engine::World& world, const std::string& playerName) {
  for (SyncCar* c : world.FindObjectsOfType<SyncCar>()) {
    const std::string& entity = c->SyncVehiclePlayer.value();
    if (entity.empty()) continue;
    for (SyncPlayer* p : world.FindObjectsOfType<SyncPlayer>()) {
      if (p->gameObject()->name() == entity && p->SyncPlayerName.value() == playerName) return c;
    }
  }
  return nullptr;
}

// The vehicle a step names ("entity", or "of": the car that player drives), else the player's own.
SyncCar* StepCar(engine::World& world, const json& step) {
  if (step.contains("entity")) return CarNamed(world, step.value("entity", ""));
  if (step.contains("of")) return CarDrivenBy(world, step.value("of", ""));
  return OwnCar(world);
}

engine::Vec3 StepVec(const json& step, const char* key, engine::Vec3 fallback) {
  const json& v = step.value(key, json());
  if (!v.is_array() || v.size() != 3) return fallback;
  return engine::Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
}

// A command for any vehicle, sent as is: the server alone decides what to make of it.
bool SendRaw(SyncPlayer* me, SyncCar* car, const json& step) {
  engine::net::NetSystem* net = me->net();
  if (!net || !car) return false;
  const std::string cmd = step.value("cmd", "");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const bool bad = step.value("nan", false);
  engine::net::NetWriter args;
  uint32_t id = 0;
  if (cmd == "position") {
    id = sync_car_ids::CmdProvidePositionToServer;
    engine::Vec3 p = StepVec(step, "position", car->transform().position());
    if (bad) p.x = nan;
    engine::net::WriteValue(args, p);
    engine::net::WriteValue(args, step.value("speed", 0.0f));
  } else if (cmd == "rotation") {
    id = sync_car_ids::CmdProvideRotationToServer;
    engine::Quat q = car->transform().rotation();
    if (bad) q.w = nan;
    engine::net::WriteValue(args, q);
  } else if (cmd == "getin") {
    id = sync_car_ids::CmdGetInCar;
    std::string name = step.value("name", me->PlayerEntityName());
    if (step.contains("target")) {
      // Another player by its chosen name.
      for (SyncPlayer* p : me->world().FindObjectsOfType<SyncPlayer>()) {
        if (p->SyncPlayerName.value() == step.value("target", "")) name = p->PlayerEntityName();
      }
    }
    engine::net::WriteValue(args, name);
  } else if (cmd == "getoff") {
    id = sync_car_ids::CmdGetOffCar;
  } else {
    return false;
  }
  if (net->ServerActive()) {
    // The offline game's own server: the same call as a command from this player's connection.
    car->SendCommandBytes(id, args);
    return true;
  }
  engine::net::NetWriter body;
  engine::net::proto::EncodeCall(body, id, car->netId(), args.Data());
  const int channel = (cmd == "position" || cmd == "rotation") ? 1 : 0;
  net->client().Send(engine::net::msg::Command, body, channel);
  return true;
}

}  // namespace

bool RunCarNetStep(engine::World& w, SyncPlayer* me, const std::string& op, const json& step, bool* ok) {
  if (op == "car") {
    // CmdCreateCar, `count` times (a flood is one step).
    const int count = std::clamp(step.value("count", 1), 1, 1000);
    for (int i = 0; i < count; ++i) me->CallCmdCreateCar(step.value("model", 1));
    *ok = true;
  } else if (op == "shootcar") {
    SyncCar* car = StepCar(w, step);
    const std::string entity = car ? car->gameObject()->name() : step.value("entity", "");
    *ok = !entity.empty();
    if (*ok) me->CallCmdVehicleShot(entity, step.value("amount", 10));
  } else if (op == "carcmd") {
    *ok = SendRaw(me, StepCar(w, step), step);
  } else if (op == "flipcar") {
    // Tips the player's own car onto its roof, a little above the ground (to try the reset).
    SyncCar* car = OwnCar(w);
    *ok = car != nullptr;
    if (car) {
      engine::Transform& t = car->transform();
      t.SetPositionAndRotation(t.position() + engine::Vec3(0, 1.5f, 0), engine::Euler(0, t.eulerAngles().y, 180));
      if (auto* rb = car->myRigidbody.Get()) rb->SetVelocity(engine::Vec3(0));
    }
  } else if (op == "resetcar") {
    SyncCar* car = OwnCar(w);
    *ok = car != nullptr;
    if (car) car->ResetVehicle();
  } else {
    return false;
  }
  return true;
}

}  // namespace game
