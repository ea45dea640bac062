#pragma once
// NetworkMasterClient: the lobby's client side. In a player's menu it fills the server list from
// the master server, at most about once an hour, and otherwise from the copy of the list in the
// saved preferences; a tap on an entry hands the host to the network manager. On a dedicated
// server started with automatic registration it announces the instance to the master server,
// keeps its player count there up to date and withdraws it at a clean shutdown.
//
// Contract:
// - First frame: the saved cache (LoadCachedHosts) decides. A cache written less than
//   `cacheSeconds` ago (its time stamp under "lastTimeStamp") that holds hosts is shown and the
//   master is not contacted (unless this is a dedicated server). Otherwise the master is
//   contacted; "lastTime" still receives the clock hour as before. A cache with a missing or
//   malformed key is treated as empty.
// - Timers count down only while above 0: `TimeReconect` reconnects when it runs out (10 s after a
//   lost connection, 1 s after a list request without one), `TimerRefresh` refuses refreshes while
//   it runs (it is armed for `refreshSeconds` by every list received).
// - A list received is shown (after a 1 s wait; a newer list cancels an older wait) and cached
//   with the time stamp. A failed connection shows the valid cache, if nothing is shown yet.
// - Replies are checked: a malformed 162 or 154 is dropped; host texts are shown plain and cut;
//   hosts beyond kMaxHosts are ignored. Nothing here blocks.
// - Automatic registration: after connecting it asks its address ("getIp"); once the address is
//   known and the game server listens it registers (150) the room with the real player limit,
//   sends the player count (153) whenever it changes and unregisters (151) when destroyed. A new
//   player limit is announced by an unregistration and a new registration on the same connection
//   (the master keeps a repeated registration's first values); the entry moves to the list's end.
// - The network manager is reached through ServerListTarget on the object "NetMenager"; the menu
//   through the MenuUI of the main camera.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/system.h"
#include "game/lobby/master_msg_types.h"
#include "game/ui/server_list.h"

namespace engine {
class GameObject;
class World;
namespace net {
class NetClient;
struct NetMessage;
}  // namespace net
}  // namespace engine

namespace game {

class MenuUI;
class PlayerPrefs;

// What a run of the game gives its master client (settings and command line), one per world.
class LobbySettings : public engine::System {
 public:
  // No master until the program configures one (assets/settings.json, --master): a world built
  // by a test contacts nothing.
  std::string masterAddress;
  int masterPort = 0;
  bool testLocalHost = false;
  bool automaticRegistration = false;  // this instance registers itself (--auto-register)
  std::string serverName = "Open City";
  float reconnectSeconds = 0;  // TimeReconect's start value
  float refreshSeconds = 5;    // TimerRefresh after every list received
  int64_t cacheSeconds = 3600;
  // Wall clock for the cache's age and hour (tests inject one).
  std::function<std::time_t()> wallClock = [] { return std::time(nullptr); };

  static LobbySettings& Of(engine::World& world);
};

class NetworkMasterClient : public engine::Component {
 public:
  using Room = MasterMsgTypes::Room;
  static constexpr float kReconnectAfterLoss = 10;
  static constexpr float kReconnectAfterRequest = 1;
  static constexpr float kShowDelay = 1;
  static constexpr int kMaxHosts = 500;
  static constexpr int kGoodbyeMs = 500;

  // --- scene settings ---
  bool AutomaticRegistration = false;
  engine::Ref<engine::GameObject> ScrollServer;
  ServerEntryTemplate ButtonSelectServer = BuildServerEntry;
  std::string MasterServerIpAddress;
  int MasterServerPort = 0;
  bool testLocalHost = false;
  float TimeReconect = 0;
  float TimerRefresh = 0;

  // --- state ---
  std::string myIpAddres;
  int IDbutton = 0;
  std::string HostGameName;
  std::optional<std::vector<Room>> hosts;
  ServerListTarget* _NetworkMenager = nullptr;
  engine::Ref<MenuUI> menuUI;
  int lastTimeH = 0;
  int countListSaveHost = 0;

  // Where the list on show came from.
  enum class ListSource { None, Cache, Fresh };
  ListSource source = ListSource::None;
  bool registered = false;  // a registration was sent on the current connection

  void InitializeClient();
  void ResetClient();
  bool isConnected() const;
  void RequestHostList();
  void RefreshListServer();
  void RegisterHost(const std::string& hostName, const std::string& hostIPadres, int hostPort, int playerLimit,
                    int currentPlayer, const std::string& buildVersion);
  void RegisterNewHost(const std::string& nameHost, const std::string& hostIPadres, int hostPort, int playerLimit,
                       const std::string& buildVersion);
  void UnRegisterHost();
  void SentCurrentPlayer(int port, int curPlayer);
  void SentRequestForIpAddes();
  void SentRequestHostInfo();
  void ClearHostList();
  std::optional<std::vector<Room>> PollHostList() const;
  virtual void OnFailedToConnectToMasterServer();
  virtual void OnServerEvent(MasterMsgTypes::NetworkMasterServerEvent evt);
  void buttonServer(int idServer);
  void AddListServer(const std::vector<Room>& list);

  // The hosts of the saved cache, or nothing when a key is missing or malformed.
  static std::optional<std::vector<Room>> LoadCachedHosts(PlayerPrefs& prefs);
  static void SaveCachedHosts(PlayerPrefs& prefs, const std::vector<Room>& list, std::time_t now);
  // Reply handlers (public for the fuzz target): each reads one message body.
  void HandleHostList(std::span<const uint8_t> body);
  void HandleAddressReply(std::span<const uint8_t> body);

  int lastSentCount() const { return lastSentCount_; }
  int connectAttempts() const { return connectAttempts_; }
  const std::string& appVersion() const { return appVersion_; }

  NetworkMasterClient();
  ~NetworkMasterClient() override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Decide();
  void RegisterWhenReady();
  engine::Routine ShowAfterWait(std::vector<Room> list, uint64_t generation);
  void Fill(const std::vector<Room>& list);
  void ShowCacheFallback();

  std::unique_ptr<engine::net::NetClient> client;
  // Clients closed from inside their own handlers, released at the next frame.
  std::vector<std::unique_ptr<engine::net::NetClient>> retired_;
  bool decided_ = false;
  bool addressKnownAtConnect_ = false;
  int lastSentCount_ = -1;
  int lastSentLimit_ = -1;
  int connectAttempts_ = 0;
  uint64_t showGeneration_ = 0;
  std::string appVersion_;
  std::time_t decisionTime_ = 0;
};

// Unix seconds as "lastTimeStamp" holds them; false for anything but plain decimal digits.
bool ParseStamp(const std::string& text, int64_t* out);

// "hh": the hour of the 12-hour clock, 1 to 12, as the saved "lastTime" holds it.
int TwelveHourClock(const std::tm& local);

}  // namespace game
