/*
 * Keeps the list of game servers that announce themselves and sends it to clients that ask. Update
 * pumps the listener, whose handlers run inside that call, redraws the display, restarts a
 * listener that is down and services the probe. Each entry is tied to a connection id plus a
 * session number given at connect, so a reused id does not inherit an earlier connection's hosts.
 * Requests pass a per-connection rate limit, and registrations a check that also trims their
 * values. Code that changes hostList must call ListChanged() for the list reply and set checkHost
 * for the display.
 */
#include "game/lobby/network_master_server.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/net/message.h"
#include "engine/net/net_client.h"
#include "engine/net/net_message.h"
#include "engine/net/net_server.h"
#include "engine/net/socket_options.h"
#include "game/lobby/lobby_config.h"

namespace game {
namespace {

using engine::net::NetMessage;

// Cuts `text` to at most `max` bytes without splitting a UTF-8 character; true when it was cut.
bool CutUtf8(std::string& text, size_t max) {
  if (text.size() <= max) return false;
  // text[n] is the first byte to be dropped. If it is a continuation byte, its character began
  // earlier, so n moves back to that start. An "a" followed by a two-byte character, cut to 2
  // bytes, has a continuation byte at index 2; n moves to 1 and only "a" remains.
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.resize(n);
  return true;
}

std::tm SystemLocalTime() {
  std::time_t t = std::time(nullptr);
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

}  // namespace

// The parts are not padded: five minutes and seven seconds past nine gives "9:5:7".
std::string LogStamp(const std::tm& t) {
  return std::to_string(t.tm_hour) + ":" + std::to_string(t.tm_min) + ":" + std::to_string(t.tm_sec);
}

// Only stores the settings; the port is opened by InitializeServer, which Update calls when no
// listener is up.
NetworkMasterServer::NetworkMasterServer(int port, std::string bind)
    : MasterServerPort(port), bindAddress(std::move(bind)), localTime(SystemLocalTime) {}

NetworkMasterServer::~NetworkMasterServer() {
  CancelProbe();
  if (server_) server_->Shutdown();
}

engine::net::ConnectionConfig NetworkMasterServer::LobbyConfig() { return LobbyConnectionConfig(); }

bool NetworkMasterServer::IsListening() const { return server_ && server_->IsListening(); }

int NetworkMasterServer::SocketHandle() const { return server_ ? server_->SocketHandle() : -1; }

int NetworkMasterServer::ConnectionCount() const { return server_ ? server_->ConnectionCount() : 0; }

// Creates the server object without opening a port, so it can be reached before the first start.
// InitializeServer then uses the same object.
engine::net::NetServer* NetworkMasterServer::Listener() {
  if (!server_) server_ = std::make_unique<engine::net::NetServer>();
  return server_.get();
}

uint64_t NetworkMasterServer::DatagramsSent() const { return server_ ? server_->WireDatagramsSent() : 0; }

void NetworkMasterServer::InitializeServer() {
  if (IsListening()) {
    engine::log::Error("Already Initialized");
    return;
  }
  ShowText("Запуск сервера!");
  if (!server_) server_ = std::make_unique<engine::net::NetServer>();
  // Every connection of the last listener is gone; nothing may match their sessions again.
  sessions_.clear();
  // Connection ids can come round again on the new listener, and a new peer must not start with an
  // old peer's used-up allowance.
  buckets_.clear();
  engine::net::ConnectionConfig config = LobbyConfig();
  config.maxConnections = maxConnections;
  config.maxConnectionsPerAddress = maxConnectionsPerAddress;
  if (server_->Listen(static_cast<uint16_t>(MasterServerPort), config, bindAddress)) {
    // The port is read back from the listener because a request for port 0 lets the system choose
    // one. The display then shows the real port, and a restart asks for the same one.
    MasterServerPort = server_->Port();
    // The system may grant other sizes than those asked for, so the log shows what it reports
    // back.
    engine::net::SocketBuffers got =
        engine::net::SetSocketBuffers(server_->SocketHandle(), socketReceiveBytes, socketSendBytes);
    engine::log::Info("Socket buffers: receive " + std::to_string(got.receiveBytes / 1024) + " KB, send " +
                      std::to_string(got.sendBytes / 1024) + " KB (as the kernel counts them)");
  }
  // Done even when listening failed; the next attempt registers the same handlers again.
  RegisterHandlers();
}

void NetworkMasterServer::ResetServer() {
  if (server_) server_->Shutdown();
  // hostList is not cleared here. Any entry still in it no longer has a live session, so a host
  // that reconnects from the same address can take its entry over in OnServerRegisterHost.
  sessions_.clear();
  buckets_.clear();
  // Keeps Update from reopening the port before reconnectDelay has passed.
  timerReconnect = now_ + reconnectDelay;
}

void NetworkMasterServer::RegisterHandlers() {
  auto bind = [this](void (NetworkMasterServer::*handler)(NetMessage&)) {
    return [this, handler](NetMessage& msg) { (this->*handler)(msg); };
  };
  // What a peer sends passes its connection's bucket first; the listener's own events do not.
  auto limited = [this](void (NetworkMasterServer::*handler)(NetMessage&)) {
    return [this, handler](NetMessage& msg) {
      // A refused message stops here, before its body is decoded.
      if (WithinRate(msg)) (this->*handler)(msg);
    };
  };
  // These events must not be limited: a skipped disconnect would leave the session and its hosts
  // behind.
  server_->RegisterHandler(engine::net::msg::Connected, bind(&NetworkMasterServer::OnServerConnect));
  server_->RegisterHandler(engine::net::msg::Disconnected, bind(&NetworkMasterServer::OnServerDisconnect));
  server_->RegisterHandler(engine::net::msg::Error, bind(&NetworkMasterServer::OnServerError));
  server_->RegisterHandler(MasterMsgTypes::RegisterHostId, limited(&NetworkMasterServer::OnServerRegisterHost));
  server_->RegisterHandler(MasterMsgTypes::UnregisterHostId, limited(&NetworkMasterServer::OnServerUnregisterHost));
  server_->RegisterHandler(MasterMsgTypes::RequestListOfHostsId, limited(&NetworkMasterServer::OnServerListHosts));
  server_->RegisterHandler(MasterMsgTypes::CurrentPlayerHostId, limited(&NetworkMasterServer::OnServerCurrentPlayer));
  server_->RegisterHandler(MasterMsgTypes::MessageIpAdder, limited(&NetworkMasterServer::ReceiptInquiryIpAdres));
}

void NetworkMasterServer::Update(double time, float deltaTime) {
  // Set before the listener is served, because the handlers use it for the rate limit and the
  // warning budget.
  now_ = time;
  // A burst may hold more datagrams than one pass takes: serve until the socket is empty
  // (bounded, so the display and the probe still get their turn).
  if (IsListening()) server_->UpdateBurst(kDrainPasses);

  if (IsListening()) {
    // ServerActive holds the state last shown, so the status text and the button change only when
    // the listener goes up or down.
    if (!ServerActive) {
      StatusMasterServer = {"Online\nPort: " + std::to_string(MasterServerPort), TextColour::Green};
      ButtonResetServer.active = true;
      ServerActive = true;
    }
    // Many changes in one pass cost a single redraw. While the listener is down the flag stays set
    // and is honoured once it is up again.
    if (checkHost) {
      RebuildHostDisplay();
      checkHost = false;
    }
  } else {
    if (ServerActive) {
      StatusMasterServer = {"Offline", TextColour::Red};
      ButtonResetServer.active = false;
      TextTypeServerNameRoom.text.clear();
      ServerActive = false;
    }
    if (timerReconnect <= now_) {
      InitializeServer();
      // The next attempt waits the full delay, so a port that cannot be opened is not tried again
      // every frame.
      timerReconnect = now_ + reconnectDelay;
    }
  }

  // Both calls run whether or not the listener is up.
  ServiceProbe();
  CheckHosts(deltaTime);
}

void NetworkMasterServer::RebuildHostDisplay() {
  std::string& out = TextTypeServerNameRoom.text;
  out.clear();
  // One line per host in list order; 3 players with a limit of 16 end the line in "Pl: 3/16".
  for (const dataHost& e : hostList) {
    const MasterMsgTypes::Room& r = e.host;
    out += "    " + r.hostName + " IP: " + r.hostIPadres + " Port: " + std::to_string(r.hostPort) +
           " Pl: " + std::to_string(r.currentPlayer) + "/" + std::to_string(r.playerLimit) + "\n";
  }
}

void NetworkMasterServer::ShowText(std::string_view text) {
  std::string line = LogStamp(localTime()) + " " + std::string(text);
  engine::log::Info(line);
  // Without a text display the line goes to the log only.
  if (!TextServerInfo) return;
  TextServerInfo->text += line;
  TextServerInfo->text += '\n';
}

ConnectionRef NetworkMasterServer::RefOf(int connectionId) const {
  auto it = sessions_.find(connectionId);
  // Session 0 stands for an unknown connection. Callers test for it before comparing, so that two
  // unknown senders are not taken for the same owner.
  return {connectionId, it == sessions_.end() ? 0 : it->second};
}

bool NetworkMasterServer::IsLive(const ConnectionRef& ref) const {
  auto it = sessions_.find(ref.connectionId);
  // The id alone is not enough. If connection 5 with session 12 closes and a new peer gets id 5
  // with session 13, a reference to session 12 is no longer live.
  return it != sessions_.end() && it->second == ref.session;
}

bool NetworkMasterServer::IsHostConnection(int connectionId) const {
  ConnectionRef ref = RefOf(connectionId);
  if (ref.session == 0) return false;
  for (const dataHost& e : hostList) {
    if (e.netMsg == ref) return true;
  }
  return false;
}

void NetworkMasterServer::DropMalformed(const char* what, const NetMessage& msg) {
  // Counts every malformed message, including those whose warning WarnAbout holds back.
  ++counters_.malformed;
  WarnAbout(msg.connectionId, std::string("Dropped a malformed ") + what + " (message " + std::to_string(msg.type) +
                                  ") from connection " + std::to_string(msg.connectionId) + " " +
                                  (server_ ? server_->Address(msg.connectionId) : std::string()));
}

bool NetworkMasterServer::WithinRate(const NetMessage& msg) {
  // The listener dispatches only for its open connections, and each close erases the bucket, so
  // the table holds no more than the listener's slots.
  if (buckets_[msg.connectionId].Take(now_, requestsPerSecond, requestBurst)) return true;
  // A refused request gets neither a reply nor a warning line; only the counters record it.
  ++counters_.rateLimited;
  server_->CountDrop(msg.connectionId, msg.type, engine::net::DropKind::RateLimited);
  return false;
}

// Limits the warnings of each connection within windows of at least one second. If the limit were
// 5 and 8 warnings came in one window, 5 would be written and 3 counted. The count is reported
// when the connection's next warning opens a new window, and is discarded if the connection closes
// first.
void NetworkMasterServer::WarnAbout(int connectionId, const std::string& text) {
  LogBudget& b = logBudget_[connectionId];
  if (now_ - b.windowStart >= 1.0) {
    if (b.suppressed > 0) {
      engine::log::Warning("Connection " + std::to_string(connectionId) + ": " + std::to_string(b.suppressed) +
                           " more warnings like the above in the last second");
    }
    b = LogBudget{now_, 0, 0};
  }
  if (b.lines >= kLogLinesPerSecond) {
    ++b.suppressed;
    return;
  }
  ++b.lines;
  engine::log::Warning(text);
}

void NetworkMasterServer::OnServerConnect(NetMessage& msg) {
  // The number comes from a counter that restarts do not reset, so references from before a
  // restart match no later connection.
  sessions_[msg.connectionId] = nextSession_++;
  ShowText("Клиент подключился!");
}

void NetworkMasterServer::OnServerDisconnect(NetMessage& msg) {
  // Must be asked first: once the entries are removed or the session erased, the answer would be
  // false.
  bool host = IsHostConnection(msg.connectionId);
  // A host's entries go with its connection: nobody else may withdraw them, and nobody can
  // keep them alive by holding a dead connection's place.
  if (host) RemoveEntriesOf(RefOf(msg.connectionId));
  // Erased only after the removal above, because RefOf would then give session 0 and
  // RemoveEntriesOf would do nothing.
  sessions_.erase(msg.connectionId);
  logBudget_.erase(msg.connectionId);
  buckets_.erase(msg.connectionId);
  if (host) {
    timerCheckHost = hostCheckDelay;
    ShowText("Хост потерян!");
  } else {
    ShowText("Клиент потерян!");
  }
}

void NetworkMasterServer::OnServerError(NetMessage&) { ShowText("Ошибка сервера!"); }

void NetworkMasterServer::OnServerRegisterHost(NetMessage& msg) {
  ShowText("Регистрацыя нового хоста!");
  MasterMsgTypes::RegisterHostMessage reg;
  if (!reg.Deserialize(msg.reader)) {
    DropMalformed("host registration", msg);
    return;
  }
  ConnectionRef sender = RefOf(msg.connectionId);
  std::string senderAddress = server_->Address(msg.connectionId);
  // Runs before the search below because it also changes reg: it fills in an empty address, which
  // the search compares, and trims the values that are stored.
  if (RefuseRegistration(msg, reg, sender, senderAddress)) {
    ++counters_.refusedRegistrations;
    return;
  }
  ++counters_.registrations;
  dataHost* existing = nullptr;
  for (dataHost& e : hostList) {
    // A host is identified by address and port, so two hosts may share a name.
    if (e.host.hostIPadres == reg.hostIPadres && e.host.hostPort == reg.hostPort) {
      existing = &e;
      break;
    }
  }
  if (existing) {
    // The first registration's values stand. Only the machine that made the entry may take it
    // over with a new lobby connection.
    if (sender.session != 0 && existing->ownerAddress == senderAddress && !IsLive(existing->netMsg)) {
      // From now on this connection is the one that can update or withdraw the entry. While the
      // previous connection is live, a repeated registration changes nothing.
      existing->netMsg = sender;
    }
  } else {
    dataHost e;
    e.host = reg.ToRoom();
    e.netMsg = sender;
    e.activeConnect = true;
    e.ownerAddress = std::move(senderAddress);
    e.serial = nextSerial_++;
    hostList.push_back(std::move(e));
    // Only a new entry changes the list; a repeated registration leaves the prepared reply as it
    // is.
    ListChanged();
    checkHost = true;
  }
  timerCheckHost = hostCheckDelay;
}

bool NetworkMasterServer::RefuseRegistration(const NetMessage& msg, MasterMsgTypes::RegisterHostMessage& reg,
                                             const ConnectionRef& sender, const std::string& senderAddress) {
  std::string who = "connection " + std::to_string(msg.connectionId) + " (" + senderAddress + ")";
  // A host may leave its address out; the one it connects from is used and passes the next test.
  if (reg.hostIPadres.empty()) reg.hostIPadres = senderAddress;
  if (reg.hostIPadres != senderAddress) {
    WarnAbout(msg.connectionId, "Registration of " + reg.hostIPadres + ":" + std::to_string(reg.hostPort) + " from " +
                                    who + " refused: a host registers the address it connects from");
    return true;
  }
  // The port arrives as a 32-bit value, so 0, -1 or 70000 are possible and are refused here.
  if (reg.hostPort < 1 || reg.hostPort > 65535) {
    WarnAbout(msg.connectionId, "Registration from " + who + " refused: port " + std::to_string(reg.hostPort) +
                                    " is not a UDP port");
    return true;
  }
  int held = 0;
  bool repeat = false;
  for (const dataHost& e : hostList) {
    if (sender.session != 0 && e.netMsg == sender) ++held;
    if (e.host.hostIPadres == reg.hostIPadres && e.host.hostPort == reg.hostPort) repeat = true;
  }
  // A repeat adds no entry and is exempt from both limits. With one host allowed per connection, a
  // connection that holds port 7000 may register 7000 again but is refused 7001.
  if (!repeat && held >= maxHostsPerConnection) {
    WarnAbout(msg.connectionId, "Registration from " + who + " refused: a connection registers at most " +
                                    std::to_string(maxHostsPerConnection) + " host(s)");
    return true;
  }
  if (!repeat && hostList.size() >= kMaxListedHosts) {
    WarnAbout(msg.connectionId, "Registration from " + who + " refused: the list is full (" +
                                    std::to_string(kMaxListedHosts) + " hosts)");
    return true;
  }
  bool cut = CutUtf8(reg.hostName, kMaxHostNameBytes);
  // The call stands before "|| cut" so that it always runs; the other way round, a cut name would
  // leave a long version uncut.
  cut = CutUtf8(reg.buildVersion, kMaxBuildVersionBytes) || cut;
  if (cut) WarnAbout(msg.connectionId, "Registration from " + who + ": name or version cut to its longest length");
  // Counts out of range are adjusted rather than refused: -1 becomes 0.
  reg.playerLimit = std::clamp(reg.playerLimit, 0, kMaxPlayerCount);
  reg.currentPlayer = std::clamp(reg.currentPlayer, 0, kMaxPlayerCount);
  return false;
}

void NetworkMasterServer::RemoveEntriesOf(const ConnectionRef& ref) {
  if (ref.session == 0) return;
  // Walks from the end because each removal moves the later entries down by one; going forwards
  // would skip the next entry. With three entries i takes 2, 1 and 0, and an empty list is never
  // entered.
  for (size_t i = hostList.size(); i-- > 0;) {
    if (hostList[i].netMsg == ref) {
      RemoveEntryAt(i);
      checkHost = true;
    }
  }
}

void NetworkMasterServer::OnServerUnregisterHost(NetMessage& msg) {
  ShowText("Отмена регистрации хоста!");
  // The name in the message is not read: the connection alone decides, and every host it holds is
  // removed.
  ConnectionRef sender = RefOf(msg.connectionId);
  bool removed = false;
  for (size_t i = hostList.size(); i-- > 0;) {
    if (sender.session != 0 && hostList[i].netMsg == sender) {
      RemoveEntryAt(i);
      removed = true;
    }
  }
  if (!removed) {
    WarnAbout(msg.connectionId, "Unregistration from connection " + std::to_string(msg.connectionId) +
                                    " matched no host: only the connection a host registered over can remove it");
  }
  checkHost = true;
}

void NetworkMasterServer::OnServerListHosts(NetMessage& msg) {
  ++counters_.listReplies;
  server_->Send(msg.connectionId, MasterMsgTypes::ListOfHostsId, ListBody(), 0);
}

// Builds the reply once and reuses it until listBodyValid_ is cleared. The reference points to a
// member that the next rebuild overwrites, so it is for immediate use.
const engine::net::NetWriter& NetworkMasterServer::ListBody() {
  if (listBodyValid_) return listBody_;
  // The hosts that fit one message body, in list order; a list too long for one reply is cut
  // (with a warning) rather than left unanswerable.
  size_t count = 0;
  // Starts with the two bytes of the count. With a limit of 100 bytes and rooms of 40, the sum
  // goes 2, 42, 82; the third room would make 122 and ends the loop.
  size_t bytes = 2;
  engine::net::NetWriter room;
  for (const dataHost& e : hostList) {
    room.Clear();
    e.host.Serialize(room);
    // The count is written as 16 bits, so it may not pass 65535 even if the bytes would fit. The
    // warning appears once per rebuild, not once per request.
    if (count == 0xFFFF || bytes + room.Size() > engine::net::kMaxMessageBody) {
      engine::log::Warning("Host list reply holds the first " + std::to_string(count) + " of " +
                           std::to_string(hostList.size()) + " hosts: a message body is at most " +
                           std::to_string(engine::net::kMaxMessageBody) + " bytes");
      break;
    }
    bytes += room.Size();
    ++count;
  }
  listBody_.Clear();
  listBody_.Reserve(bytes);
  // The count comes first on the wire, which is why the rooms are measured in one pass and written
  // in a second.
  listBody_.WriteUInt16(static_cast<uint16_t>(count));
  for (size_t i = 0; i < count; ++i) hostList[i].host.Serialize(listBody_);
  listBodyValid_ = true;
  return listBody_;
}

void NetworkMasterServer::OnServerCurrentPlayer(NetMessage& msg) {
  MasterMsgTypes::CurrentPlayerHostMessage count;
  if (!count.Deserialize(msg.reader)) {
    DropMalformed("player count", msg);
    return;
  }
  ConnectionRef sender = RefOf(msg.connectionId);
  bool matched = false;
  for (dataHost& e : hostList) {
    // The port tells apart several hosts of one connection, and the session keeps a connection
    // from changing another's count.
    if (e.host.hostPort == count.port && sender.session != 0 && e.netMsg == sender) {
      e.host.currentPlayer = std::clamp(count.currentPlayer, 0, kMaxPlayerCount);
      ListChanged();
      matched = true;
      break;
    }
  }
  if (!matched) {
    WarnAbout(msg.connectionId, "Player count for port " + std::to_string(count.port) + " from connection " +
                                    std::to_string(msg.connectionId) +
                                    " ignored: that connection registered no host on this port");
  }
  checkHost = true;
}

void NetworkMasterServer::ReceiptInquiryIpAdres(NetMessage& msg) {
  MasterMsgTypes::TextRequestForIpAddes inquiry;
  if (!inquiry.Deserialize(msg.reader)) {
    DropMalformed("address inquiry", msg);
    return;
  }
  if (inquiry.message != MasterMsgTypes::kInquiryText) return;
  MasterMsgTypes::TextRequestForIpAddes reply;
  // The same lookup gives the address that RefuseRegistration compares with, so a host that
  // registers with this text on the same connection passes that test.
  reply.message = server_->Address(msg.connectionId);
  engine::net::NetWriter w;
  reply.Serialize(w);
  ++counters_.addressReplies;
  server_->Send(msg.connectionId, MasterMsgTypes::AddressRequest, w, 0);
}

// Removals go through here so that the probe's position and the list reply stay in step with
// hostList. If entry 1 is removed while idHost is 3, it becomes 2 and still means the same host.
// Later entries move down, so indexes and references taken before the call no longer hold.
void NetworkMasterServer::RemoveEntryAt(size_t index) {
  hostList.erase(hostList.begin() + static_cast<std::ptrdiff_t>(index));
  // Keep the probe's cursor on the entry it would have reached next.
  if (static_cast<int>(index) < idHost) --idHost;
  ListChanged();
}

}  // namespace game
