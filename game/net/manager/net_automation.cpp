#include "game/net/manager/net_automation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/app/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/message.h"
#include "engine/net/net_identity.h"
#include "engine/net/net_system.h"
#include "engine/net/protocol.h"
#include "engine/physics/ragdoll_switch.h"
#include "engine/physics/rigid_body.h"
#include "engine/visual/name_plate.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/character/player_controller.h"
#include "game/foundation/weapon_parameters.h"
#include "game/net/chat_game.h"
#include "game/net/manager/car_automation.h"
#include "game/net/manager/sync_car_dump.h"
#include "game/net/manager/network_menager.h"
#include "game/net/manager/server_meter.h"
#include "game/net/sync_player.h"
#include "game/net/sync_player_hp.h"
#include "game/net/sync_player_ids.h"
#include "game/ui/interface_links.h"
#include "game/ui/ui_element.h"

namespace game {

using nlohmann::json;

namespace {

SyncPlayer* LocalPlayer(engine::World& w) {
  for (SyncPlayer* p : w.FindObjectsOfType<SyncPlayer>()) {
    if (p->isLocalPlayer()) return p;
  }
  return nullptr;
}

SyncPlayer* PlayerNamed(engine::World& w, const std::string& name) {
  for (SyncPlayer* p : w.FindObjectsOfType<SyncPlayer>()) {
    if (p->SyncPlayerName.value() == name) return p;
  }
  return nullptr;
}

json Vec(const engine::Vec3& v) { return json::array({v.x, v.y, v.z}); }

engine::Vec3 VecOr(const json& step, const char* key, engine::Vec3 fallback) {
  const json& v = step.value(key, json());
  if (!v.is_array() || v.size() != 3) return fallback;
  return engine::Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
}

// The target of a step: "target" is a player's chosen name, "entity" an entity name as is.
bool TargetEntity(engine::World& w, const json& step, std::string* entity) {
  if (step.contains("entity")) {
    *entity = step.value("entity", "");
    return true;
  }
  SyncPlayer* t = PlayerNamed(w, step.value("target", ""));
  if (!t) return false;
  *entity = t->PlayerEntityName();
  return true;
}

bool RunNetStep(engine::World& w, const json& step) {
  const std::string op = step.value("net", "");
  SyncPlayer* me = LocalPlayer(w);
  if (op == "disconnect") {
    auto* m = w.FindObjectOfType<NetworkMenager>();
    if (!m) return false;
    m->DisconnectGame();
    return true;
  }
  if (op == "link") {
    // A bad network on this process's unreliable channel (both its server and its client side).
    engine::net::LinkConditions c;
    c.lossRate = step.value("loss", 0.0f);
    c.delayMs = step.value("delayMs", 0.0f);
    c.jitterMs = step.value("jitterMs", 0.0f);
    c.seed = step.value("seed", 1u);
    engine::net::NetSystem::Of(w).SetLinkConditions(c);
    return true;
  }
  if (!me) return false;
  if (bool ok = false; RunCarNetStep(w, me, op, step, &ok)) return ok;
  std::string entity;
  if (op == "shoot") {
    if (!TargetEntity(w, step, &entity)) return false;
    me->CallCmdPlayerShot(entity, step.value("amount", 10));
  } else if (op == "fall") {
    me->CallCmdPlayerShot(me->PlayerEntityName(), step.value("amount", 10));
  } else if (op == "enemy") {
    me->ApplyDamage(step.value("amount", 10));
  } else if (op == "medicine") {
    me->UseMedicine(SyncPlayerHP::kMedicineAmount);
  } else if (op == "respawn") {
    me->CallCmdRespawnPlayer();
  } else if (op == "shotfx") {
    me->CallCmdWFXAudioWeapon();
  } else if (op == "rocket") {
    // From `from` (default: 3 m above the target, or above this player), pitched by rotX.
    engine::Vec3 base = me->transform().position();
    if (SyncPlayer* t = PlayerNamed(w, step.value("target", ""))) base = t->transform().position();
    engine::Vec3 from = VecOr(step, "from", base + engine::Vec3(0, 3, 0));
    me->CallCmdFireBazooka(from, step.value("rotX", 90.0f), step.value("rotY", 0.0f));
  } else if (op == "weapon") {
    PlayerController* pc = me->_PlayerController.Get();
    if (!pc) return false;
    pc->IDWeapon = step.value("slot", 0);
    pc->IdTypeGun = step.value("weaponType", 0);
    pc->IdGun = step.value("gun", 0);
  } else if (op == "teleport") {
    me->transform().SetPosition(VecOr(step, "position", me->transform().position()));
  } else if (op == "chat") {
    ChatGame* chat = w.FindObjectOfType<ChatGame>();
    if (!chat || !chat->inputFieldChat) return false;
    chat->inputFieldChat->SetText(step.value("text", ""));
    chat->SendMessagePlayer();
  } else if (op == "chatas") {
    // A chat line carrying a name of the sender's choosing, as a modified client would send it.
    me->CallCommand(sync_player_ids::CmdSendMessage, step.value("as", std::string()), step.value("text", std::string()));
  } else if (op == "claimpos") {
    // A position claim as a modified client would send it: any point, or not a number at all.
    engine::Vec3 p = step.value("nan", false) ? engine::Vec3(std::nanf(""), 0, std::nanf(""))
                                               : VecOr(step, "position", me->transform().position());
    me->CallCommand(sync_player_ids::CmdProvidePositionToServer, p);
  } else if (op == "rename") {
    // The name command with any text, as a modified client would send it.
    me->CallCommand(sync_player_ids::CmdSyncPlayerName, step.value("name", std::string()));
  } else if (op == "forge") {
    // A name command for another player's entity, sent as a modified client would: the server
    // must drop it, since this connection does not own that entity.
    SyncPlayer* t = PlayerNamed(w, step.value("target", ""));
    if (!t || !me->net()) return false;
    engine::net::NetWriter args, body;
    args.WriteString(step.value("name", "Forged"));
    engine::net::proto::EncodeCall(body, sync_player_ids::CmdSyncPlayerName, t->netId(), args.Data());
    me->net()->client().Send(engine::net::msg::Command, body, 0);
  } else {
    engine::log::Warning("script: unknown net step \"" + op + "\"");
    return false;
  }
  return true;
}

}  // namespace

json DumpPlayers(engine::World& world) {
  json out = json::array();
  for (SyncPlayer* p : world.FindObjectsOfType<SyncPlayer>()) {
    const engine::Transform& t = p->transform();
    json j;
    j["entity"] = p->gameObject()->name();
    j["name"] = p->SyncPlayerName.value();
    j["netId"] = p->netId();
    j["local"] = p->isLocalPlayer();
    j["position"] = Vec(t.position());
    j["yaw"] = t.eulerAngles().y;
    j["syncPos"] = Vec(p->syncPos.value());
    j["health"] = p->_SyncPlayerHP ? p->_SyncPlayerHP->CurrentHP.value() : -1;
    WeaponParameters* shown = p->_WeaponParameters.Get();
    // Built key by key: g++ 12 at -O0 miscompiles this object as one nested brace list holding a
    // conditional json temporary (garbage string copy under the sanitizers).
    json weapon = json::object();
    weapon["slot"] = p->SyncIdWeapon.value();
    weapon["type"] = p->SyncIdTypeGun.value();
    weapon["gun"] = p->SyncIdGun.value();
    weapon["model"] = shown ? json(shown->gameObject()->name()) : json(nullptr);
    j["weapon"] = std::move(weapon);
    j["ragdoll"] = p->SyncActiveRagdoll.value();
    j["ragdollShown"] = p->RagdollShown();
    bool limbsIn = false;
    if (const auto* r = p->gameObject()->GetComponent<engine::RagdollSwitch>()) {
      for (const engine::RigidBody* b : r->limbs()) limbsIn = limbsIn || b->isActiveAndEnabled();
    }
    j["limbsInPhysics"] = limbsIn;
    j["following"] = !p->StopSyncTransform;
    j["mode"] = p->useHistorycallLerping ? "smooth" : "snap";
    j["queue"] = p->syncPosList.size();
    j["sound"] = p->LastViewSound();
    j["bodyColour"] = p->bodyColour;
    j["latency"] = p->letensy;
    engine::NamePlate* plate = nullptr;
    for (engine::NamePlate* np : world.FindObjectsOfType<engine::NamePlate>()) {
      if (np->gameObject()->transform().root() == &p->gameObject()->transform()) plate = np;
    }
    j["plate"] = plate ? json(plate->text) : json(nullptr);
    out.push_back(j);
  }
  return out;
}

json DumpChat(engine::World& world) {
  ChatGame* chat = world.FindObjectOfType<ChatGame>(true);
  if (!chat) return nullptr;
  json lines = json::array();
  for (size_t i = 0; i < chat->ListNamePlayer.size(); ++i) {
    lines.push_back({{"name", chat->ListNamePlayer[i]}, {"text", chat->ListMessagePlayer[i]}});
  }
  // The HUD's player list as the chat panel shows it (rows made when the panel opens).
  json list = json::array();
  for (engine::Text* row : world.FindObjectsOfType<engine::Text>()) {
    if (row->gameObject()->name() == "textPlayerName") list.push_back(row->text);
  }
  return {{"lines", lines},
          {"shown", chat->Shown()},
          {"server", chat->server},
          {"cues", chat->cueCount},
          {"playerList", list}};
}

void InstallNetAutomation(engine::App& app) {
  app.script().RegisterAction("net", [](engine::World& w, const json& step) { return RunNetStep(w, step); });
  app.dumper().AddSection("players", DumpPlayers);
  app.dumper().AddSection("chat", DumpChat);
  app.dumper().AddSection("vehicles", DumpVehicles);
  InstallServerMeter(app);
  // {"damage": N}: a hit of N on the local player, decided where health is decided (the server's
  // own process: the offline game or a host); elsewhere it is refused with the server warning.
  app.script().RegisterAction("damage", [](engine::World& w, const nlohmann::json& step) {
    const nlohmann::json& amount = step["damage"];
    if (!amount.is_number_integer()) return false;
    UI_element* hud = InterfaceLinks::Of(w).hud;
    PlayerController* pc = hud ? hud->_PlayerController.Get() : nullptr;
    SyncPlayerHP* hp = pc ? pc->gameObject()->GetComponent<SyncPlayerHP>() : nullptr;
    if (!hp) {
      engine::log::Warning("script: damage: the HUD holds no local player");
      return false;
    }
    int before = hp->CurrentHP.value();
    int64_t v = std::clamp<int64_t>(amount.get<int64_t>(), INT32_MIN, INT32_MAX);
    hp->TakeDamage(static_cast<int32_t>(v), true);
    return hp->CurrentHP.value() != before || amount.get<int64_t>() == 0;
  });
}

}  // namespace game
