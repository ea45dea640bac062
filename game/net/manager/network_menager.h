#pragma once
// NetworkMenager: how a game starts and ends. It lives on the scene object "NetMenager", survives
// scene loads, binds the menu's start and offline buttons and the HUD's exit button, and starts
// one of three modes:
//   offline game      StartupHost: a host on this device for the local player alone (limit 1)
//   online client     JoinGame: a client of the server picked in the host list
//   dedicated server  ServerStart (the server panel) or, with `Server` and
//                     `AutomaticRegistration`, by itself in the first frame on port 23 with 50
//                     connections, once per process
// Every start uses MakeNewConnectionConfig: channel 0 reliable sequenced, 1 unreliable, 2 reliable.
// On the server it counts connections in `curentPlayer` and reports the count (a dedicated server
// only) through the players-online reporter hook.
//
// The menu and the HUD are found by their objects' names (the menu's `ButtonStartGame`,
// `ButtonOfflineMode`, `InputNamePlayer`, `PlaceholderTextName`, `PanelLoadScene`; the HUD's
// `ButtonExit`), so this class needs neither the menu's nor the HUD's code. What it asks of other
// subsystems goes through the hooks below, which may stay empty.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/ref.h"
#include "engine/net/network_manager.h"
#include "game/ui/server_list.h"

namespace engine {
class Button;
class GameObject;
class InputField;
}  // namespace engine

namespace game {

class NetworkMenager : public engine::net::NetworkManager, public ServerListTarget {
 public:
  static constexpr int kMaxPlayerLimit = 50;  // the most players a dedicated server admits

  // --- editor settings ---
  bool Server = false;
  bool AutomaticRegistration = false;
  engine::Ref<engine::GameObject> PanelServer;
  engine::Ref<engine::Button> buttonStartServer;
  engine::Ref<engine::InputField> InputFieldName;
  engine::Ref<engine::InputField> adressServer;
  engine::Ref<engine::InputField> portServer;
  engine::Ref<engine::InputField> InputFieldPlayerLimit;
  engine::Ref<engine::GameObject> TextServerOnline;
  int automaticPort = 23;        // the automatic server's port
  int automaticLimit = 50;       // and its connection limit
  int transportLimit = 50;       // what a hand-started server's transport accepts

  // --- state ---
  bool hostStart = false;
  int32_t curentPlayer = 0;
  // Connections one address may hold on a server started here (0: no limit); a setting.
  int maxConnectionsPerAddress = 0;
  int32_t hostPort = 0;
  int32_t StartupHostPlay = 0;
  std::string AddresServer;
  int32_t PortServer = 0;
  std::string ActualBuildVersion;
  bool menuScene = true;
  bool mapScene = false;
  bool taskDeactivate = false;
  bool menuBound = false;  // the menu handler is held
  bool hudBound = false;   // the HUD is held
  bool reporterHeld = false;  // a dedicated server took the HUD's players-online reporter
  // Set when a dedicated server could not open its socket: the program exits non-zero.
  bool startFailed = false;

  // --- hooks into other subsystems ---
  std::function<void(int count)> reportPlayersOnline;     // SendSetPlayerOnline of the reporter
  std::function<void()> checkInternetConnect;             // the web client's first-start check
  std::function<void(engine::World&)> switchMissionsOff;  // hide two entries, disable missions
  std::function<void(engine::World&, int startupHostPlay)> onHudBound;  // copy into the HUD
  std::function<void(engine::World&)> muteListener;
  // This client's server refused it, never answered or went away (not our own disconnect):
  // `joined` says whether it had been accepted, `why` is the transport's reason.
  std::function<void(bool joined, const std::string& why)> onServerLost;

  static engine::net::ConnectionConfig MakeNewConnectionConfig();
  // MakeNewConnectionConfig with a dedicated server's own settings (per-address limit, send period).
  engine::net::ConnectionConfig DedicatedServerConfig() const;

  void StartupHost();
  void JoinGame();
  void ServerStart();
  void DisconnectGame();
  void SaveNamePlayer();
  // The automatic dedicated start (also what --server --auto-register runs).
  bool StartAutomaticServer();

  void OnServerConnect(int connectionId) override;
  void OnServerDisconnect(int connectionId) override;
  // Spawns the connection's player beside the others: players joining at one point would stand
  // inside each other, and each owner's capsule would keep pushing the other's view away.
  void OnServerAddPlayer(int connectionId) override;
  void OnClientConnect() override;
  void OnClientDisconnect() override;
  int playersSpawned = 0;

  // What the server lists (lobby and web) write and read.
  void ChooseServer(const std::string& address, int port, const std::string& buildVersion) override;
  bool IsDedicatedServer() const override { return Server; }
  bool IsHosting() const override;
  int HostPort() const override { return hostPort; }
  int CurrentPlayers() const override { return curentPlayer; }
  int PlayerLimit() const override { return maxConnections; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void BindMenu();
  void BindMap();
  bool NameFieldEmpty();
  void FlashPlaceholder();
  void ShowLoadingPanel();
  int sceneListener_ = 0;
  bool clientJoined_ = false;
};

}  // namespace game
