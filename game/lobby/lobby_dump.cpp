/*
 * Builds a JSON snapshot of the lobby from live objects: the master client's fields, then the rows
 * in its ScrollServer container, then the menu's notice and chosen address. Nothing is kept
 * between calls, so a dump shows the state at the moment it is taken. Keys can be absent: without
 * a client the object holds only "present", and without a menu "updateNotice", "chosen" and
 * "startShown" are left out.
 */
#include "game/lobby/lobby_dump.h"

#include "engine/app/app.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/lobby/network_master_client.h"
#include "game/ui/menu_ui.h"
#include "game/ui/server_list.h"

namespace game {

namespace {

using nlohmann::json;

const char* SourceName(NetworkMasterClient::ListSource s) {
  switch (s) {
    case NetworkMasterClient::ListSource::None: return "none";
    case NetworkMasterClient::ListSource::Cache: return "cache";
    case NetworkMasterClient::ListSource::Fresh: return "fresh";
  }
  return "none";
}

// An unset reference gives empty text, so a partly wired row or menu can still be dumped.
std::string TextOf(const engine::Ref<engine::Text>& t) { return t ? t->plainText() : std::string(); }

}  // namespace

json LobbyDump(engine::World& world) {
  NetworkMasterClient* c = world.FindObjectOfType<NetworkMasterClient>(true);
  if (!c) return json{{"present", false}};
  json j;
  j["present"] = true;
  j["connected"] = c->isConnected();
  j["master"] = c->MasterServerIpAddress + ":" + std::to_string(c->MasterServerPort);
  j["myAddress"] = c->myIpAddres;
  j["automaticRegistration"] = c->AutomaticRegistration;
  j["registered"] = c->registered;
  j["lastSentCount"] = c->lastSentCount();
  j["connectAttempts"] = c->connectAttempts();
  j["source"] = SourceName(c->source);
  j["TimeReconect"] = c->TimeReconect;
  j["TimerRefresh"] = c->TimerRefresh;
  // null means that no list is held, which differs from 0, a list without hosts.
  j["hostsReceived"] = c->hosts ? json(c->hosts->size()) : json(nullptr);
  json entries = json::array();
  engine::GameObject* container = c->ScrollServer.Get();
  // Rows come from the scroll container, not from c->hosts, so their number can differ from
  // hostsReceived.
  for (int i = 0; i < ServerEntryCount(container); ++i) {
    ButtonServer* e = ServerEntryAt(container, i);
    if (!e) continue;
    std::string name = TextOf(e->TextNameServer), players = TextOf(e->TextPlayerServer);
    std::string version = TextOf(e->TextVersionServer);
    // "text" joins the labels with spaces: "Alpha", "2/8" and "1.0" give "Alpha 2/8 1.0", and an
    // empty version adds no trailing space.
    entries.push_back({{"object", e->gameObject()->name()},
                       {"text", name + " " + players + (version.empty() ? "" : " " + version)},
                       {"name", name},
                       {"players", players},
                       {"version", version},
                       {"address", e->ipServer},
                       {"port", e->portServer},
                       {"selectable", e->HasRoom()},
                       {"selected", e->selected}});
  }
  j["entries"] = entries;
  if (MenuUI* menu = FindMenuUI(world)) {
    j["updateNotice"] = {{"shown", menu->PanelUpdateGame && menu->PanelUpdateGame->activeSelf()},
                         {"text", TextOf(menu->TextUpdateInfo)}};
    j["chosen"] = TextOf(menu->TextServerAddresAndPort);
    j["startShown"] = menu->ButtonStartGame && menu->ButtonStartGame->gameObject()->activeSelf();
  }
  return j;
}

void InstallLobbyAutomation(engine::App& app) { app.dumper().AddSection("lobby", LobbyDump); }

}  // namespace game
