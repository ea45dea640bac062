#pragma once
// NetworkMasterServer: the lobby. Listens for master clients, keeps the hosts that registered,
// answers host-list requests and address inquiries, and writes a time-stamped event log.
//
// Contract:
// - Update() is one frame, on the caller's thread: it services the listener (every handler runs
//   inside it), paints the online/offline display, restarts a listener that is down once
//   `timerReconnect` has passed (then every 5 s without limit), and runs one step of the host
//   liveness probe. Nothing here blocks; nothing is written to disk.
// - The host list lives only in memory, in registration order, and survives ResetServer(). One
//   entry per address text and port: a repeated registration keeps the first entry's values.
// - A registered entry belongs to the connection it registered over. Unregistration removes the
//   sender's own entries and no other; a player-count update changes the first of the sender's
//   own entries on that port. Connection ids are never confused across reconnections: an entry
//   keeps the session it registered in, and a later connection that reuses the id is not it.
//   A repeated registration from the address that made the entry hands the entry to the new
//   connection once the old one is gone (a host whose lobby connection dropped across a listener
//   restart keeps control of its entry); a live owner keeps it.
// - A registration is trusted no further than its sender: it is refused when it names another
//   address than the one it came from (an empty address means the sender's own), a port outside
//   1..65535, when the sender already holds `maxHostsPerConnection` entries or the list holds
//   kMaxListedHosts. Names are cut to kMaxHostNameBytes and versions to kMaxBuildVersionBytes, and
//   counts are bounded, so the longest list still fits one reply. When a connection closes, its
//   entries leave the list.
// - Every lobby message a connection sends (list request, registration, player count,
//   unregistration, address inquiry) takes a token of that connection's RequestBucket
//   (`requestsPerSecond`, up to `requestBurst`); one that finds the bucket empty is dropped
//   unanswered and counted (Counters::rateLimited, and the listener's DropLog, which tells it in
//   one summary line a second). The bucket goes with the connection. A flood from one connection
//   thus costs the master no replies, and the others are still answered.
// - Refusals and malformed messages are logged at most kLogLinesPerSecond times a second per
//   connection; the rest is counted into one summary line.
// - Malformed payloads are dropped with a warning naming the message and the connection; they
//   never change the list.
// - The probe connects, one host at a time, to each entry's registered address and port (numeric
//   IPv4 only: a name would need a blocking lookup) and removes the hosts that do not answer.
//   A refused connection (server full, another protocol version) is an answer.
//   It starts `hostCheckDelay` seconds after the last registration or lost host and repeats every
//   `hostCheckInterval` seconds.
// - The event log goes to engine::log (Info) and, when `TextServerInfo` is present, to its text.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/net/connection_config.h"
#include "engine/net/net_writer.h"
#include "game/lobby/master_msg_types.h"
#include "game/lobby/request_bucket.h"

namespace engine::net {
class NetServer;
class NetClient;
struct NetMessage;
}  // namespace engine::net

namespace game {

enum class TextColour { Default, Green, Red };

// The few pieces of the status screen the server drives; the program draws them.
struct UiText {
  std::string text;
  TextColour colour = TextColour::Default;
};
struct UiObject {
  bool active = false;
};

// A library connection as an entry remembers it: the id, and the session it was made in.
struct ConnectionRef {
  int connectionId = -1;
  uint64_t session = 0;
  bool operator==(const ConnectionRef&) const = default;
};

struct dataHost {
  MasterMsgTypes::Room host;
  ConnectionRef netMsg;        // the connection the host registered over
  bool activeConnect = true;   // cleared at the start of a probe round, set when the host answers
  std::string ownerAddress;    // that connection's address, as the listener reported it
  uint64_t serial = 0;         // stable identity while indices shift
};

class NetworkMasterServer {
 public:
  // Local wall-clock time for the event log's stamps; tests inject a fixed time.
  using LocalClock = std::function<std::tm()>;

  explicit NetworkMasterServer(int port, std::string bindAddress = "0.0.0.0");
  ~NetworkMasterServer();
  NetworkMasterServer(const NetworkMasterServer&) = delete;
  NetworkMasterServer& operator=(const NetworkMasterServer&) = delete;

  void InitializeServer();
  // Shuts the listener down; the frame update starts it again `reconnectDelay` seconds later.
  void ResetServer();
  // One frame. `time` is game time in seconds since start, `deltaTime` the frame time.
  void Update(double time, float deltaTime);
  void ShowText(std::string_view text);
  // One step of the host liveness probe (Update runs it once per frame).
  void CheckHosts(float deltaTime);

  bool IsListening() const;
  // The listening socket (-1 when down), for a program that sleeps until traffic arrives.
  int SocketHandle() const;
  const std::vector<dataHost>& HostList() const { return hostList; }
  // The listener itself (made on first use, kept across ResetServer), for tools that feed it
  // messages (the fuzzer) and the operator's console (closes connections, filters addresses).
  engine::net::NetServer* Listener();
  int ConnectionCount() const;
  // UDP datagrams the listener has put on the wire since it first listened.
  uint64_t DatagramsSent() const;
  // What the lobby has done since the program started, for the metrics page.
  struct Counters {
    uint64_t listReplies = 0;     // host lists sent
    uint64_t addressReplies = 0;  // address inquiries answered
    uint64_t registrations = 0;   // registrations accepted (a repeat included)
    uint64_t refusedRegistrations = 0;
    uint64_t malformed = 0;       // lobby messages dropped as malformed
    uint64_t rateLimited = 0;     // lobby messages dropped over their connection's rate limit
  };
  const Counters& counters() const { return counters_; }
  // The listener (nullptr before the first start), for its traffic counters.
  const engine::net::NetServer* netServer() const { return server_.get(); }
  // LobbyConnectionConfig() and ProbeConnectionConfig() of lobby_config.h.
  static engine::net::ConnectionConfig LobbyConfig();
  static engine::net::ConnectionConfig ProbeConfig();

  static constexpr size_t kMaxHostNameBytes = 48;
  static constexpr size_t kMaxBuildVersionBytes = 16;
  static constexpr int kMaxPlayerCount = 1000;
  static constexpr size_t kMaxListedHosts = 500;
  // The largest Room once cut: two strings at their caps, an IPv4 address (ENet speaks IPv4) and
  // three packed ints (port up to 3 bytes, counts up to 2).
  static constexpr size_t kMaxRoomBytes = 2 + kMaxHostNameBytes + 2 + 15 + 3 + 2 + 2 + 2 + kMaxBuildVersionBytes;
  static_assert(2 + kMaxListedHosts * kMaxRoomBytes <= 65535, "the longest host list must fit one reply");
  static constexpr int kLogLinesPerSecond = 5;
  static constexpr int kDefaultConnectionsPerAddress = 8;
  static constexpr int kDrainPasses = 16;
  // A menu asks every few seconds; 50 a second with a burst of 50 also leaves the load tool's
  // open-loop runs (40 a second per connection at 20 000 over 500) unlimited.
  static constexpr float kDefaultRequestsPerSecond = 50;
  static constexpr int kDefaultRequestBurst = 50;

  // Settings. A port of 0 listens on an ephemeral port, which then becomes `MasterServerPort`
  // so that a restart comes back on the same one.
  int MasterServerPort = 0;
  std::string bindAddress;
  float reconnectDelay = 5.0f;
  float hostCheckDelay = 60.0f;
  float hostCheckInterval = 3600.0f;
  int maxHostsPerConnection = 1;
  int maxConnections = 500;  // LobbyConfig()'s limit unless changed
  // Connections one address may hold at once (0: no limit), so that one machine cannot take
  // every slot; a few players behind one router still get in.
  int maxConnectionsPerAddress = kDefaultConnectionsPerAddress;
  float requestsPerSecond = kDefaultRequestsPerSecond;  // lobby messages answered per connection
  int requestBurst = kDefaultRequestBurst;               // ... at once after a quiet spell
  // Kernel buffers asked for the socket at listen: a burst of hundreds of requests must not
  // overflow the receive side, nor its replies the send side.
  int socketReceiveBytes = 4 << 20;
  int socketSendBytes = 4 << 20;
  LocalClock localTime;

  // Display state.
  bool ServerActive = true;  // starts true so the first frame paints the offline state
  bool checkHost = false;
  double timerReconnect = 0;
  float timerCheckHost = 0;
  UiObject ButtonResetServer;
  UiText StatusMasterServer;
  UiText TextTypeServerNameRoom;
  // The event log as text, never trimmed; a long-running program leaves it absent and shows
  // the engine log's tail instead.
  std::optional<UiText> TextServerInfo = UiText{};

  // Probe state.
  int idHost = 0;
  bool checkHostConnect = true;

 private:
  enum class ProbeOutcome { Pending, Answered, Failed };

  void RegisterHandlers();
  void OnServerConnect(engine::net::NetMessage& msg);
  void OnServerDisconnect(engine::net::NetMessage& msg);
  void OnServerError(engine::net::NetMessage& msg);
  void OnServerRegisterHost(engine::net::NetMessage& msg);
  void OnServerUnregisterHost(engine::net::NetMessage& msg);
  void OnServerListHosts(engine::net::NetMessage& msg);
  void OnServerCurrentPlayer(engine::net::NetMessage& msg);
  void ReceiptInquiryIpAdres(engine::net::NetMessage& msg);

  ConnectionRef RefOf(int connectionId) const;
  bool IsHostConnection(int connectionId) const;
  bool IsLive(const ConnectionRef& ref) const;
  void DropMalformed(const char* what, const engine::net::NetMessage& msg);
  // Takes a token of the sender's bucket; false (the message counted as dropped) when none is left.
  bool WithinRate(const engine::net::NetMessage& msg);
  // A warning about one connection's traffic, at most kLogLinesPerSecond a second per connection.
  void WarnAbout(int connectionId, const std::string& text);
  bool RefuseRegistration(const engine::net::NetMessage& msg, MasterMsgTypes::RegisterHostMessage& reg,
                          const ConnectionRef& sender, const std::string& senderAddress);
  void RemoveEntriesOf(const ConnectionRef& ref);
  void RebuildHostDisplay();
  void RemoveEntryAt(size_t index);
  void ListChanged() { listBodyValid_ = false; }
  const engine::net::NetWriter& ListBody();

  void StartProbe(size_t index);
  void FinishProbe(ProbeOutcome outcome);
  void ServiceProbe();
  void CancelProbe();

  std::unique_ptr<engine::net::NetServer> server_;
  double now_ = 0;
  Counters counters_;

  std::vector<dataHost> hostList;
  uint64_t nextSerial_ = 1;
  std::unordered_map<int, uint64_t> sessions_;  // live connection id -> its session
  struct LogBudget {
    double windowStart = 0;
    int lines = 0;
    int suppressed = 0;
  };
  std::unordered_map<int, LogBudget> logBudget_;  // per live connection
  std::unordered_map<int, RequestBucket> buckets_;  // per live connection
  uint64_t nextSession_ = 1;

  engine::net::NetWriter listBody_;  // the 162 reply, rebuilt only when the list changes
  bool listBodyValid_ = false;

  std::unique_ptr<engine::net::NetClient> probe_;
  uint64_t probeSerial_ = 0;
  ProbeOutcome probeOutcome_ = ProbeOutcome::Pending;
};

// "H:M:S" of a local time, in decimal without leading zeros (9:5:3).
std::string LogStamp(const std::tm& t);
// True for a dotted-quad IPv4 literal ("127.0.0.2"), the only kind of address the probe dials.
bool IsNumericIPv4(std::string_view address);

}  // namespace game
