#include "game/net/manager/network_menager.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_client.h"
#include "engine/net/net_identity.h"
#include "engine/net/net_system.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_query.h"
#include "engine/visual/render_settings.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"

namespace game {

using engine::Button;
using engine::GameObject;
using engine::InputField;

namespace {

// Scene objects the menu shows and hides: found whether active or not.
GameObject* FindAny(engine::World& w, std::string_view name) {
  for (const auto& o : w.AllObjects()) {
    if (!o->destroyPending() && o->name() == name) return o.get();
  }
  return nullptr;
}

// A whole number in the text, as the server panel's fields must hold.
bool ParseWhole(const std::string& text, int* out) {
  const char* b = text.data();
  const char* e = b + text.size();
  auto r = std::from_chars(b, e, *out);
  return r.ec == std::errc() && r.ptr == e && !text.empty();
}

}  // namespace

engine::net::ConnectionConfig NetworkMenager::MakeNewConnectionConfig() {
  engine::net::ConnectionConfig c;
  c.channels = {engine::net::QosType::ReliableSequenced, engine::net::QosType::Unreliable,
                engine::net::QosType::Reliable};
  // A connection that has not asked for its player (ready, then add player) by then is closed,
  // so silent connections cannot hold the server's slots.
  c.handshakeTimeoutMs = 10000;
  // Probed four times a second when idle, so that even a link losing a fifth of its datagrams
  // each way is never four seconds without a sign of life, while a vanished peer is noticed
  // within those three seconds.
  c.pingTimeoutMs = 250;
  c.disconnectTimeoutMs = 3000;
  c.connectAttempts = 30;  // 15 s: a lossy, slow link may need several tries of the handshake
  return c;
}

engine::net::ConnectionConfig NetworkMenager::DedicatedServerConfig() const {
  engine::net::ConnectionConfig c = MakeNewConnectionConfig();
  c.maxConnectionsPerAddress = maxConnectionsPerAddress;
  // Each client hears from the server every second frame (30 datagrams a second at 60 frames),
  // half of the clients in one frame and half in the next: per datagram the socket costs the
  // server more than the game does, and what it carries (state every 0.2 s, remote calls) loses
  // nothing by waiting one frame.
  c.peerSendPeriod = 2;
  return c;
}

void NetworkMenager::Awake() {
  NetworkManager::Awake();
  menuScene = true;
  AddresServer = "";
  sceneListener_ = world().AddSceneLoadedListener([this](int level) {
    menuScene = level == 0;
    mapScene = level == 1;
    if (!menuScene) menuBound = false;  // the menu handler went with its scene
    if (mapScene) hudBound = false;
  });
}

void NetworkMenager::OnDestroy() {
  world().RemoveSceneLoadedListener(sceneListener_);
  NetworkManager::OnDestroy();
}

void NetworkMenager::Start() {
  hostStart = false;
  if (Server) engine::RenderSettings::Of(world()).qualityLevel = 0;
}

void NetworkMenager::Update() {
  if (menuScene && !menuBound) BindMenu();
  if (mapScene && !hudBound) BindMap();
  if (Server && AutomaticRegistration && !hostStart) StartAutomaticServer();
}

void NetworkMenager::BindMenu() {
  engine::World& w = world();
  GameObject* cam = w.MainCamera();
  Button* start = engine::FindUiObject<Button>(w, "ButtonStartGame");
  Button* offline = engine::FindUiObject<Button>(w, "ButtonOfflineMode");
  if (!cam || !start || !offline) return;  // the menu is not up yet
  menuBound = true;
  std::string saved = PlayerPrefs::Of(world()).GetString(KeyNamePlayer);
  if (!saved.empty()) {
    if (auto* field = engine::FindUiObject<InputField>(w, "InputNamePlayer")) field->SetText(saved);
  }
  if (Server) {
    if (PanelServer) PanelServer->SetActive(true);
    if (buttonStartServer) {
      buttonStartServer->onClick.RemoveAllListeners();
      buttonStartServer->onClick.AddListener([this] { ServerStart(); });
    }
  }
  start->onClick.RemoveAllListeners();
  offline->onClick.RemoveAllListeners();
  start->onClick.AddListener([this] { JoinGame(); });
  offline->onClick.AddListener([this] { StartupHost(); });
}

void NetworkMenager::BindMap() {
  engine::World& w = world();
  Button* exit = engine::FindUiObject<Button>(w, "ButtonExit");
  if (!w.MainCamera() || !exit) return;  // no HUD in this scene yet
  hudBound = true;
  if (onHudBound) onHudBound(w, StartupHostPlay);
  exit->onClick.RemoveAllListeners();
  exit->onClick.AddListener([this] { DisconnectGame(); });
  if (Server) {
    if (switchMissionsOff) switchMissionsOff(w);
    if (muteListener) muteListener(w);
    reporterHeld = true;  // the HUD's players-online reporter
  }
  if (taskDeactivate && switchMissionsOff) switchMissionsOff(w);
  mapScene = false;
}

bool NetworkMenager::NameFieldEmpty() {
  auto* field = engine::FindUiObject<InputField>(world(), "InputNamePlayer");
  return !field || field->text().empty();
}

void NetworkMenager::FlashPlaceholder() {
  if (GameObject* p = FindAny(world(), "PlaceholderTextName")) {
    p->SetActive(false);
    p->SetActive(true);
  }
}

void NetworkMenager::ShowLoadingPanel() {
  if (GameObject* p = FindAny(world(), "PanelLoadScene")) p->SetActive(true);
}

void NetworkMenager::SaveNamePlayer() {
  if (PlayerPrefs::Of(world()).GetString(KeyNamePlayer).empty() && checkInternetConnect) checkInternetConnect();
  auto* field = engine::FindUiObject<InputField>(world(), "InputNamePlayer");
  PlayerPrefs::Of(world()).SetString(KeyNamePlayer, field ? field->text() : std::string());
}

void NetworkMenager::StartupHost() {
  if (NameFieldEmpty()) {
    FlashPlaceholder();
    return;
  }
  StartupHostPlay = 1;
  taskDeactivate = false;
  ShowLoadingPanel();
  SaveNamePlayer();
  // The offline game takes nobody from outside: an ephemeral port, so two games on one machine
  // never fight over a fixed one.
  networkPort = 0;
  StartHost(MakeNewConnectionConfig(), 1);
}

void NetworkMenager::JoinGame() {
  if (NameFieldEmpty()) {
    FlashPlaceholder();
    return;
  }
  StartupHostPlay = 0;
  taskDeactivate = true;
  ShowLoadingPanel();
  networkAddress = AddresServer;
  networkPort = PortServer;
  StartClient(MakeNewConnectionConfig());
  SaveNamePlayer();
}

void NetworkMenager::ServerStart() {
  auto empty = [](const engine::Ref<InputField>& f) { return !f || f->text().empty(); };
  if (empty(InputFieldName) || empty(adressServer) || empty(portServer)) return;
  StartupHostPlay = 0;
  int limit = 0, port = 0;
  if (!InputFieldPlayerLimit || !ParseWhole(InputFieldPlayerLimit->text(), &limit)) return;
  maxConnections = limit;
  if (!ParseWhole(portServer->text(), &port)) return;
  networkPort = port;
  if (buttonStartServer) buttonStartServer->gameObject()->SetActive(false);
  if (TextServerOnline) TextServerOnline->SetActive(true);
  hostPort = port;
  engine::net::ConnectionConfig config = DedicatedServerConfig();
  if (!StartServer(config, transportLimit)) startFailed = true;
}

bool NetworkMenager::StartAutomaticServer() {
  hostStart = true;
  hostPort = automaticPort;
  networkPort = automaticPort;
  maxConnections = automaticLimit;
  StartupHostPlay = 0;
  engine::net::ConnectionConfig config = DedicatedServerConfig();
  config.connectionCapacity = kMaxPlayerLimit;  // an operator may raise the limit while it runs
  if (!StartServer(config, automaticLimit)) {
    engine::log::Error("dedicated server: cannot listen on port " + std::to_string(automaticPort) +
                       " (ports below 1024 need privileges: pass --port with a higher one)");
    startFailed = true;
    return false;
  }
  hostPort = net().server().Port();  // --port 0 asked for a free one: tell which it got
  engine::log::Info("dedicated server: listening on port " + std::to_string(hostPort) + " for up to " +
                    std::to_string(automaticLimit) + " players");
  return true;
}

void NetworkMenager::ChooseServer(const std::string& address, int port, const std::string& buildVersion) {
  AddresServer = address;
  PortServer = port;
  ActualBuildVersion = buildVersion;
}

bool NetworkMenager::IsHosting() const { return net().server().IsListening(); }

void NetworkMenager::DisconnectGame() {
  StopClient();
  StopServer();
  world().LoadScene("Menu");
}

void NetworkMenager::OnServerConnect(int connectionId) {
  NetworkManager::OnServerConnect(connectionId);
  curentPlayer += 1;
  if (Server) {
    engine::log::Info("player connected from " + net().server().Address(connectionId) + ", " +
                      std::to_string(curentPlayer) + " online");
  }
  if (StartupHostPlay == 0 && reporterHeld && reportPlayersOnline) reportPlayersOnline(curentPlayer);
}

void NetworkMenager::OnClientConnect() { clientJoined_ = true; }

void NetworkMenager::OnClientDisconnect() {
  const bool joined = clientJoined_;
  clientJoined_ = false;
  std::string why = "unknown reason";
  if (engine::net::NetClient* c = client()) why = engine::net::DescribeReason(c->LastReason());
  NetworkManager::OnClientDisconnect();
  if (onServerLost) onServerLost(joined, why);
}

void NetworkMenager::OnServerDisconnect(int connectionId) {
  NetworkManager::OnServerDisconnect(connectionId);
  curentPlayer -= 1;
  if (Server) engine::log::Info("player disconnected, " + std::to_string(curentPlayer) + " online");
  if (reporterHeld && reportPlayersOnline) reportPlayersOnline(curentPlayer);
}

void NetworkMenager::OnServerAddPlayer(int connectionId) {
  engine::net::NetSystem& n = net();
  if (n.playerTemplate.empty()) {
    NetworkManager::OnServerAddPlayer(connectionId);
    return;
  }
  // A grid 2 m apart around the spawn point: five abreast, rows behind one another.
  const int k = playersSpawned++ % 50;
  const engine::Vec3 offset(static_cast<float>(k % 5 - 2) * 2.0f, 0, static_cast<float>(k / 5) * 2.0f);
  GameObject* obj = world().Instantiate(n.playerTemplate, n.playerSpawnPosition + offset);
  if (!obj) return;
  if (auto* id = obj->GetComponent<engine::net::NetworkIdentity>()) id->assetPath = n.playerTemplate;
  if (!n.AddPlayerForConnection(connectionId, obj)) world().Destroy(obj);
}

}  // namespace game
