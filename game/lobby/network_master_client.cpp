/*
 * Runs the lobby connection to the master server and turns its replies into the menu's server list
 * or, under automatic registration, into an announcement of this game server. Update finds the
 * network manager, lets Decide choose once between cache and network, and pumps the client, whose
 * handlers run inside that call; timers and the registration check follow. A received list goes
 * from HandleHostList through OnServerEvent to AddListServer and, after a delay, to Fill. An
 * address reply fills myIpAddres, which unlocks registration. A lost connection clears hosts and
 * registered and arms TimeReconect, but the address is kept for the next connection.
 */
#include "game/lobby/network_master_client.h"

#include <algorithm>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/service.h"
#include "engine/core/world.h"
#include "engine/net/message.h"
#include "engine/net/net_client.h"
#include "engine/net/net_message.h"
#include "engine/net/net_reader.h"
#include "engine/net/net_writer.h"
#include "engine/ui/button.h"
#include "game/foundation/build_version.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/lobby/lobby_config.h"
#include "game/ui/menu_ui.h"

namespace game {

namespace {

using M = MasterMsgTypes;
using engine::net::NetMessage;
using engine::net::NetWriter;

// Each call fills a fresh writer, so a request's body holds exactly one record and nothing left
// from another.
template <class Record>
NetWriter Body(const Record& r) {
  NetWriter w;
  r.Serialize(w);
  return w;
}

}  // namespace

LobbySettings& LobbySettings::Of(engine::World& world) { return engine::ServiceOf<LobbySettings>(world); }

// Hours 0 and 12 both leave remainder 0 and become 12; 13 becomes 1 and 23 becomes 11.
int TwelveHourClock(const std::tm& local) {
  int h = local.tm_hour % 12;
  return h == 0 ? 12 : h;
}

// Constructor and destructor are defined here because the header only forward-declares NetClient,
// and destroying the unique_ptr members needs the complete type.
NetworkMasterClient::NetworkMasterClient() = default;
NetworkMasterClient::~NetworkMasterClient() = default;

void NetworkMasterClient::Awake() {
  // These settings are copied once and replace the values set in the scene; a later change to them
  // in LobbySettings has no effect here. The clock, cacheSeconds and refreshSeconds are read at
  // each use instead.
  const LobbySettings& s = LobbySettings::Of(world());
  AutomaticRegistration = s.automaticRegistration;
  MasterServerIpAddress = s.masterAddress;
  MasterServerPort = s.masterPort;
  testLocalHost = s.testLocalHost;
  TimeReconect = s.reconnectSeconds;
  HostGameName = s.serverName;
  appVersion_ = BuildVersion::Of(world()).version;
  menuUI = FindMenuUI(world());
  // Empty means "address not known yet": the Connected handler and RegisterWhenReady both test for
  // it.
  myIpAddres = "";
}

// --- the first frame's choice between the cache and the master server ---

void NetworkMasterClient::Decide() {
  const LobbySettings& s = LobbySettings::Of(world());
  std::time_t now = s.wallClock();
  decisionTime_ = now;
  std::tm local{};
  localtime_r(&now, &local);
  int h = TwelveHourClock(local);
  lastTimeH = PlayerPrefs::Of(world()).GetInt(KeyLastTime);
  std::optional<std::vector<Room>> cached = LoadCachedHosts(PlayerPrefs::Of(world()));
  countListSaveHost = cached ? static_cast<int>(cached->size()) : 0;
  // The clock hour alone cannot tell 01:10 from 13:10 or from the same hour a day later: the
  // full time stamp decides.
  int64_t stamp = 0;
  bool stampOk = ParseStamp(PlayerPrefs::Of(world()).GetString(KeyLastTimeStamp), &stamp);
  // The test now >= stamp rejects a stamp from the future, as after the clock was set back. With
  // cacheSeconds at 3600, a stamp 3599 seconds old is fresh and one exactly 3600 seconds old is
  // not. An empty cached list does not count as fresh, so the master is asked again.
  bool fresh = stampOk && cached && !cached->empty() && now >= stamp && now - stamp < s.cacheSeconds;
  bool server = _NetworkMenager && _NetworkMenager->IsDedicatedServer();
  if (fresh) {
    engine::log::Info("Считывания хостов с памяти!");
    source = ListSource::Cache;
    AddListServer(*cached);
    // Update lets a dedicated server get this far only with AutomaticRegistration set.
    // AddListServer has then returned without showing anything, and the connection is still needed
    // to register.
    if (server) InitializeClient();
  } else {
    engine::log::Info("Подключение к серверу разрешено!");
    // The hour is saved before the attempt, so it is stored whether or not the connection
    // succeeds.
    PlayerPrefs::Of(world()).SetInt(KeyLastTime, h);
    lastTimeH = h;
    InitializeClient();
  }
}

void NetworkMasterClient::Update() {
  // Frees the clients that ResetClient closed during the last frame, at a point where none of
  // their handlers is still running.
  retired_.clear();
  if (!_NetworkMenager) {
    _NetworkMenager = FindServerListTarget(world());
    // Until the network manager is found, the search repeats each frame and the timers below stand
    // still.
    if (!_NetworkMenager) return;
    // A dedicated server that does not register itself has no use for the lobby.
    if (_NetworkMenager->IsDedicatedServer() && !AutomaticRegistration) {
      decided_ = true;
      return;
    }
    Decide();
    decided_ = true;
  }
  // A handler run by this call may reset client, so the code after it must test the pointer again
  // before using it.
  if (client) client->Update();

  float dt = world().time().deltaTime;
  // The outer test makes the timer fire once per arming. Armed with 1 s at 0.25 s a frame, it
  // reaches 0 in the fourth frame, reconnects and then rests until it is armed again.
  if (TimeReconect > 0) {
    TimeReconect -= dt;
    if (TimeReconect <= 0) {
      InitializeClient();
      engine::log::Info("Повторное подключение!");
    }
  }
  if (TimerRefresh > 0) TimerRefresh -= dt;
  if (AutomaticRegistration) RegisterWhenReady();
}

// --- connection ---

void NetworkMasterClient::InitializeClient() {
  engine::log::Info("InitializeClient");
  // A client that is still connecting also blocks a second one. The pointer becomes null again in
  // ResetClient, after a failed start below, or in OnDestroy.
  if (client) {
    engine::log::Error("Already connected");
    return;
  }
  if (testLocalHost) MasterServerIpAddress = "127.0.0.1";
  // The range check must come before the cast to uint16_t below, which would turn 65537 into port
  // 1.
  if (MasterServerPort < 1 || MasterServerPort > 65535 || MasterServerIpAddress.empty()) {
    engine::log::Info("No master server configured: the lobby's host list stays as it is");
    return;
  }
  client = std::make_unique<engine::net::NetClient>();
  client->RegisterHandler(engine::net::msg::Connected, [this](NetMessage&) {
    engine::log::Info("Client Connected to Master");
    // A registration belongs to one connection, so a new connection has to send it again.
    registered = false;
    // The address is still known from an earlier connection: the host is announced at once,
    // without a list request or another address inquiry.
    if (!myIpAddres.empty()) {
      SentRequestHostInfo();
      return;
    }
    // While the refresh timer still runs, a quick reconnection does not ask for the list again.
    if (TimerRefresh <= 0) {
      RequestHostList();
      IDbutton = 0;
    }
    if (AutomaticRegistration) SentRequestForIpAddes();
  });
  client->RegisterHandler(engine::net::msg::Disconnected, [this](NetMessage&) {
    engine::log::Info("Client Disconnected from Master");
    // Resetting first clears the old connection's state and arms the reconnect timer; the fallback
    // list is shown after that.
    ResetClient();
    OnFailedToConnectToMasterServer();
  });
  // An error alone keeps the client and arms no timer; only the Disconnected event resets it.
  client->RegisterHandler(engine::net::msg::Error, [this](NetMessage&) {
    engine::log::Info("ClientError from Master");
    OnFailedToConnectToMasterServer();
  });
  client->RegisterHandler(M::ListOfHostsId, [this](NetMessage& m) { HandleHostList(m.reader.Rest()); });
  client->RegisterHandler(M::AddressRequest, [this](NetMessage& m) { HandleAddressReply(m.reader.Rest()); });
  // Counted before the outcome is known, so attempts that fail at once are included.
  ++connectAttempts_;
  if (!client->Connect(MasterServerIpAddress, static_cast<uint16_t>(MasterServerPort), LobbyConnectionConfig())) {
    // No attempt started (a name that does not resolve): try again as after a lost connection.
    client.reset();
    TimeReconect = kReconnectAfterLoss;
    OnFailedToConnectToMasterServer();
  }
  // A scene change would otherwise destroy this component, and OnDestroy would withdraw the host
  // from the master's list.
  if (_NetworkMenager && _NetworkMenager->IsDedicatedServer()) world().DontDestroyOnLoad(gameObject());
}

void NetworkMasterClient::ResetClient() {
  engine::log::Info("ResetClient");
  if (!client) return;
  // Handlers may be running inside the client's Update: close it and let it go at the next frame.
  client->Disconnect();
  // Moving leaves client null at once, so isConnected() is false and InitializeClient() may start
  // a new client while the old object still exists.
  retired_.push_back(std::move(client));
  // Only the polled copy is dropped; entries already on the menu stay there.
  hosts.reset();
  registered = false;
  TimeReconect = kReconnectAfterLoss;
}

bool NetworkMasterClient::isConnected() const { return client && client->IsConnected(); }

// --- requests ---

void NetworkMasterClient::RequestHostList() {
  if (!isConnected()) {
    // Replaces a longer wait, so a player's refresh brings the reconnection within about a second.
    // The Connected handler then sends the list request. If a client is still connecting when the
    // timer runs out, InitializeClient leaves it alone.
    TimeReconect = kReconnectAfterRequest;
    return;
  }
  client->Send(M::RequestListOfHostsId, Body(M::RequestHostListMessage{M::kHostListTypeName}), 0);
}

void NetworkMasterClient::RefreshListServer() {
  // The timer is armed by a received list, not by the request, so a refresh after a lost reply is
  // not held back.
  if (TimerRefresh > 0) return;
  RequestHostList();
  IDbutton = 0;
}

void NetworkMasterClient::RegisterHost(const std::string& hostName, const std::string& hostIPadres, int hostPort,
                                       int playerLimit, int currentPlayer, const std::string& buildVersion) {
  if (!isConnected()) return;
  M::RegisterHostMessage reg{hostName, hostIPadres, hostPort, playerLimit, currentPlayer, buildVersion};
  client->Send(M::RegisterHostId, Body(reg), 0);
  HostGameName = hostName;
}

void NetworkMasterClient::RegisterNewHost(const std::string& nameHost, const std::string& hostIPadres, int hostPort,
                                          int playerLimit, const std::string& buildVersion) {
  RegisterHost(nameHost, hostIPadres, hostPort, playerLimit, 0, buildVersion);
}

void NetworkMasterClient::UnRegisterHost() {
  if (!isConnected()) return;
  // The name has to go into the message before the next line clears it.
  client->Send(M::UnregisterHostId, Body(M::UnregisterHostMessage{HostGameName}), 0);
  HostGameName = "";
  registered = false;
}

void NetworkMasterClient::SentCurrentPlayer(int port, int curPlayer) {
  if (!isConnected()) return;
  client->Send(M::CurrentPlayerHostId, Body(M::CurrentPlayerHostMessage{port, curPlayer}), 0);
}

void NetworkMasterClient::SentRequestForIpAddes() {
  if (!client) return;
  client->Send(M::MessageIpAdder, Body(M::TextRequestForIpAddes{M::kInquiryText}), 0);
}

void NetworkMasterClient::SentRequestHostInfo() {
  // Sent once the game server listens: RegisterWhenReady retries each frame until then.
  if (!client || !_NetworkMenager || !_NetworkMenager->IsHosting()) return;
  M::MsgHostDefinition def;
  def.hosts.hostName = HostGameName;
  // The master refuses a registration whose address differs from the one it sees, so the address
  // it reported is sent back unchanged.
  def.hosts.hostIPadres = myIpAddres;
  def.hosts.hostPort = _NetworkMenager->HostPort();
  // The real limit: a host announced with limit 0 could never be chosen from a list.
  def.hosts.playerLimit = _NetworkMenager->PlayerLimit();
  def.hosts.currentPlayer = _NetworkMenager->CurrentPlayers();
  def.hosts.buildVersion = appVersion_;
  // Only a successful send marks the host as registered. Otherwise RegisterWhenReady tries again
  // next frame. The two stored values are the baseline for its later comparisons.
  if (client->Send(M::RegisterHostId, Body(def), 0)) {
    registered = true;
    lastSentCount_ = def.hosts.currentPlayer;
    lastSentLimit_ = def.hosts.playerLimit;
  }
}

void NetworkMasterClient::RegisterWhenReady() {
  if (!isConnected() || myIpAddres.empty() || !_NetworkMenager) return;
  if (!registered) {
    SentRequestHostInfo();
    // The registration already carries the current player count, so there is nothing to compare in
    // this frame.
    return;
  }
  if (_NetworkMenager->PlayerLimit() != lastSentLimit_) {
    // A repeated registration keeps the first values, so a new limit (the console's maxplayers or
    // reload) goes out as an unregistration and a registration, in this order on channel 0.
    client->Send(M::UnregisterHostId, Body(M::UnregisterHostMessage{HostGameName}), 0);
    // Cleared before the new registration, so that if that send fails, the next frame takes the
    // branch above and registers again.
    registered = false;
    SentRequestHostInfo();
    if (registered) {
      engine::log::Info("Announced the player limit " + std::to_string(lastSentLimit_) + " to the master server");
    }
    return;
  }
  int now = _NetworkMenager->CurrentPlayers();
  // Only changes are sent: after a registration with 3 players, the readings 3, 3, 4 cause one
  // message, at the 4. The master finds the entry by connection and port, so the port must be the
  // registered one.
  if (now != lastSentCount_) {
    SentCurrentPlayer(_NetworkMenager->HostPort(), now);
    lastSentCount_ = now;
  }
}

void NetworkMasterClient::ClearHostList() {
  if (isConnected()) hosts.reset();
}

std::optional<std::vector<NetworkMasterClient::Room>> NetworkMasterClient::PollHostList() const {
  // An empty result means no connection or no list yet; a received list without hosts comes back
  // as an empty vector instead.
  if (isConnected()) return hosts;
  return std::nullopt;
}

// --- replies ---

void NetworkMasterClient::HandleHostList(std::span<const uint8_t> body) {
  M::ListOfHostsMessage list;
  engine::net::NetReader r(body);
  if (!list.Deserialize(r)) {
    engine::log::Warning("Dropped a malformed host list from the master server (" + std::to_string(body.size()) +
                         " bytes)");
    return;
  }
  // Cut before the list is stored, so the menu and the saved cache get the same hosts: of 700
  // received, the first 500.
  if (list.hosts.size() > static_cast<size_t>(kMaxHosts)) list.hosts.resize(static_cast<size_t>(kMaxHosts));
  hosts = std::move(list.hosts);
  OnServerEvent(M::NetworkMasterServerEvent::HostListReceived);
}

void NetworkMasterClient::HandleAddressReply(std::span<const uint8_t> body) {
  M::TextRequestForIpAddes reply;
  engine::net::NetReader r(body);
  // An empty text must not be stored, because an empty myIpAddres stands for "not known".
  if (!reply.Deserialize(r) || reply.message.empty() || reply.message.size() > 64) {
    engine::log::Warning("Dropped a malformed address reply from the master server");
    return;
  }
  myIpAddres = reply.message;
  // Registering at once: waiting for the next connection, as the reply alone would, leaves a
  // host that stays connected unregistered for good.
  if (AutomaticRegistration) RegisterWhenReady();
}

void NetworkMasterClient::OnFailedToConnectToMasterServer() {
  engine::log::Info("OnFailedToConnectToMasterServer");
  ShowCacheFallback();
}

void NetworkMasterClient::OnServerEvent(MasterMsgTypes::NetworkMasterServerEvent evt) {
  if (evt != M::NetworkMasterServerEvent::HostListReceived || !hosts) return;
  // Set before showing, so that a later connection failure does not replace this list with the
  // cache.
  source = ListSource::Fresh;
  AddListServer(*hosts);
  // Also saved under automatic registration, where AddListServer shows nothing.
  SaveCachedHosts(PlayerPrefs::Of(world()), *hosts, LobbySettings::Of(world()).wallClock());
  TimerRefresh = LobbySettings::Of(world()).refreshSeconds;
}

// --- the list on the menu ---

void NetworkMasterClient::AddListServer(const std::vector<Room>& list) {
  if (AutomaticRegistration) return;
  // The old entries go at once, so the container stays empty during the wait rather than offering
  // hosts from the previous list.
  if (ScrollServer && ServerEntryCount(ScrollServer.Get()) > 0) {
    IDbutton = 0;
    ClearServerEntries(ScrollServer.Get());
  }
  StartCoroutine(ShowAfterWait(list, ++showGeneration_));
}

// The list is taken by value because the coroutine outlives its caller: the vector Decide passes
// is a local that is gone before the wait ends.
engine::Routine NetworkMasterClient::ShowAfterWait(std::vector<Room> list, uint64_t generation) {
  co_await engine::WaitForSeconds(kShowDelay);
  // A newer list arrived during the wait: it is the one to show.
  if (generation != showGeneration_) co_return;
  Fill(list);
}

void NetworkMasterClient::Fill(const std::vector<Room>& list) {
  engine::GameObject* container = ScrollServer.Get();
  if (container) {
    if (ServerEntryCount(container) > 0) ClearServerEntries(container);
    IDbutton = 0;
    for (const Room& room : list) {
      // The callback needs its own copy of the number, since IDbutton keeps growing. Three rooms
      // get ids 0, 1 and 2, and IDbutton ends at 3.
      int id = IDbutton;
      // The callback tests this reference before use, as an entry may be tapped after the
      // component is gone.
      engine::Ref<NetworkMasterClient> self(this);
      ServerEntryValues v{room.hostName,      room.hostIPadres, room.hostPort, room.currentPlayer,
                          room.playerLimit,   room.buildVersion};
      MakeServerEntry(world(), container, ButtonSelectServer, id, v, [self, id] {
        if (self) self->buttonServer(id);
      });
      ++IDbutton;
    }
    FitServerContainer(container);
  }
  // The update notice: the first host that names its version, if that version is newer.
  MenuUI* menu = menuUI.Get();
  if (!menu) return;
  const Room* versioned = nullptr;
  for (const Room& room : list) {
    if (!room.buildVersion.empty()) {
      versioned = &room;
      break;
    }
  }
  // When no host names a newer version, or the list is empty, the panel is hidden, so a notice
  // from an earlier list does not linger.
  if (versioned && IsNewerBuild(versioned->buildVersion, appVersion_)) {
    ShowUpdateNotice(*menu, versioned->buildVersion, appVersion_);
  } else if (menu->PanelUpdateGame) {
    menu->PanelUpdateGame->SetActive(false);
  }
}

void NetworkMasterClient::ShowCacheFallback() {
  // Runs only while nothing has been shown, so repeated failures do not rebuild the list. The age
  // is not checked here: with the master out of reach, a cache older than cacheSeconds is still
  // shown.
  if (source != ListSource::None || AutomaticRegistration) return;
  std::optional<std::vector<Room>> cached = LoadCachedHosts(PlayerPrefs::Of(world()));
  if (!cached || cached->empty()) return;
  source = ListSource::Cache;
  AddListServer(*cached);
}

void NetworkMasterClient::buttonServer(int idServer) { SelectServerEntry(world(), ScrollServer.Get(), idServer); }

void NetworkMasterClient::OnDestroy() {
  // The unregistration has to be queued before the disconnect. The master also drops a
  // connection's entries when it sees the connection close.
  if (isConnected() && registered) {
    UnRegisterHost();
    // A short wait at a clean shutdown, so the unregistration is not lost with the socket.
    bool confirmed = client->DisconnectAndWait(kGoodbyeMs);
    engine::log::Info(confirmed ? "Unregistered from the master server"
                                : "Unregistration sent; the master server did not confirm in time");
  }
  // Reached in every case, including a client that is still connecting or never registered.
  if (client) client->Disconnect();
  client.reset();
  retired_.clear();
}

}  // namespace game
