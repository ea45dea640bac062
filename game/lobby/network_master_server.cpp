#include "game/lobby/network_master_server.h"

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/net/message.h"
#include "engine/net/net_client.h"
#include "engine/net/net_message.h"
#include "engine/net/net_server.h"
#include "game/lobby/lobby_config.h"

namespace game {
namespace {

using engine::net::NetMessage;

std::tm SystemLocalTime() {
  std::time_t t = std::time(nullptr);
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

}  // namespace

std::string LogStamp(const std::tm& t) {
  return std::to_string(t.tm_hour) + ":" + std::to_string(t.tm_min) + ":" + std::to_string(t.tm_sec);
}

NetworkMasterServer::NetworkMasterServer(int port, std::string bind)
    : MasterServerPort(port), bindAddress(std::move(bind)), localTime(SystemLocalTime) {}

NetworkMasterServer::~NetworkMasterServer() {
  CancelProbe();
  if (server_) server_->Shutdown();
}

engine::net::ConnectionConfig NetworkMasterServer::LobbyConfig() { return LobbyConnectionConfig(); }

bool NetworkMasterServer::IsListening() const { return server_ && server_->IsListening(); }

int NetworkMasterServer::ConnectionCount() const { return server_ ? server_->ConnectionCount() : 0; }

void NetworkMasterServer::InitializeServer() {
  if (IsListening()) {
    engine::log::Error("Already Initialized");
    return;
  }
  ShowText("Запуск сервера!");
  if (!server_) server_ = std::make_unique<engine::net::NetServer>();
  // Every connection of the last listener is gone; nothing may match their sessions again.
  sessions_.clear();
  if (server_->Listen(static_cast<uint16_t>(MasterServerPort), LobbyConfig(), bindAddress)) {
    MasterServerPort = server_->Port();
  }
  RegisterHandlers();
}

void NetworkMasterServer::ResetServer() {
  if (server_) server_->Shutdown();
  sessions_.clear();
  timerReconnect = now_ + reconnectDelay;
}

void NetworkMasterServer::RegisterHandlers() {
  auto bind = [this](void (NetworkMasterServer::*handler)(NetMessage&)) {
    return [this, handler](NetMessage& msg) { (this->*handler)(msg); };
  };
  server_->RegisterHandler(engine::net::msg::Connected, bind(&NetworkMasterServer::OnServerConnect));
  server_->RegisterHandler(engine::net::msg::Disconnected, bind(&NetworkMasterServer::OnServerDisconnect));
  server_->RegisterHandler(engine::net::msg::Error, bind(&NetworkMasterServer::OnServerError));
  server_->RegisterHandler(MasterMsgTypes::RegisterHostId, bind(&NetworkMasterServer::OnServerRegisterHost));
  server_->RegisterHandler(MasterMsgTypes::UnregisterHostId, bind(&NetworkMasterServer::OnServerUnregisterHost));
  server_->RegisterHandler(MasterMsgTypes::RequestListOfHostsId, bind(&NetworkMasterServer::OnServerListHosts));
  server_->RegisterHandler(MasterMsgTypes::CurrentPlayerHostId, bind(&NetworkMasterServer::OnServerCurrentPlayer));
  server_->RegisterHandler(MasterMsgTypes::MessageIpAdder, bind(&NetworkMasterServer::ReceiptInquiryIpAdres));
}

void NetworkMasterServer::Update(double time, float deltaTime) {
  now_ = time;
  if (IsListening()) server_->Update();

  if (IsListening()) {
    if (!ServerActive) {
      StatusMasterServer = {"Online\nPort: " + std::to_string(MasterServerPort), TextColour::Green};
      ButtonResetServer.active = true;
      ServerActive = true;
    }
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
      timerReconnect = now_ + reconnectDelay;
    }
  }

  ServiceProbe();
  CheckHosts(deltaTime);
}

void NetworkMasterServer::RebuildHostDisplay() {
  std::string& out = TextTypeServerNameRoom.text;
  out.clear();
  for (const dataHost& e : hostList) {
    const MasterMsgTypes::Room& r = e.host;
    out += "    " + r.hostName + " IP: " + r.hostIPadres + " Port: " + std::to_string(r.hostPort) +
           " Pl: " + std::to_string(r.currentPlayer) + "/" + std::to_string(r.playerLimit) + "\n";
  }
}

void NetworkMasterServer::ShowText(std::string_view text) {
  std::string line = LogStamp(localTime()) + " " + std::string(text);
  engine::log::Info(line);
  if (!TextServerInfo) return;
  TextServerInfo->text += line;
  TextServerInfo->text += '\n';
}

ConnectionRef NetworkMasterServer::RefOf(int connectionId) const {
  auto it = sessions_.find(connectionId);
  return {connectionId, it == sessions_.end() ? 0 : it->second};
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
  engine::log::Warning(std::string("Dropped a malformed ") + what + " (message " + std::to_string(msg.type) +
                       ") from connection " + std::to_string(msg.connectionId) + " " +
                       (server_ ? server_->Address(msg.connectionId) : std::string()));
}

void NetworkMasterServer::OnServerConnect(NetMessage& msg) {
  sessions_[msg.connectionId] = nextSession_++;
  ShowText("Клиент подключился!");
}

void NetworkMasterServer::OnServerDisconnect(NetMessage& msg) {
  bool host = IsHostConnection(msg.connectionId);
  sessions_.erase(msg.connectionId);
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
  dataHost* existing = nullptr;
  for (dataHost& e : hostList) {
    if (e.host.hostIPadres == reg.hostIPadres && e.host.hostPort == reg.hostPort) {
      existing = &e;
      break;
    }
  }
  if (existing) {
    // The first registration's values stand. Only the machine that made the entry may take it
    // over with a new lobby connection.
    if (sender.session != 0 && existing->ownerAddress == senderAddress) existing->netMsg = sender;
  } else {
    dataHost e;
    e.host = reg.ToRoom();
    e.netMsg = sender;
    e.activeConnect = true;
    e.ownerAddress = std::move(senderAddress);
    e.serial = nextSerial_++;
    hostList.push_back(std::move(e));
    ListChanged();
    checkHost = true;
  }
  timerCheckHost = hostCheckDelay;
}

void NetworkMasterServer::OnServerUnregisterHost(NetMessage& msg) {
  ShowText("Отмена регистрации хоста!");
  ConnectionRef sender = RefOf(msg.connectionId);
  bool removed = false;
  for (size_t i = hostList.size(); i-- > 0;) {
    if (sender.session != 0 && hostList[i].netMsg == sender) {
      RemoveEntryAt(i);
      removed = true;
    }
  }
  if (!removed) {
    engine::log::Warning("Unregistration from connection " + std::to_string(msg.connectionId) +
                         " matched no host: only the connection a host registered over can remove it");
  }
  checkHost = true;
}

void NetworkMasterServer::OnServerListHosts(NetMessage& msg) {
  server_->Send(msg.connectionId, MasterMsgTypes::ListOfHostsId, ListBody(), 0);
}

const engine::net::NetWriter& NetworkMasterServer::ListBody() {
  if (listBodyValid_) return listBody_;
  // The hosts that fit one message body, in list order; a list too long for one reply is cut
  // (with a warning) rather than left unanswerable.
  size_t count = 0;
  size_t bytes = 2;
  engine::net::NetWriter room;
  for (const dataHost& e : hostList) {
    room.Clear();
    e.host.Serialize(room);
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
    if (e.host.hostPort == count.port && sender.session != 0 && e.netMsg == sender) {
      e.host.currentPlayer = count.currentPlayer;
      ListChanged();
      matched = true;
      break;
    }
  }
  if (!matched) {
    engine::log::Warning("Player count for port " + std::to_string(count.port) + " from connection " +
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
  reply.message = server_->Address(msg.connectionId);
  engine::net::NetWriter w;
  reply.Serialize(w);
  server_->Send(msg.connectionId, MasterMsgTypes::AddressRequest, w, 0);
}

void NetworkMasterServer::RemoveEntryAt(size_t index) {
  hostList.erase(hostList.begin() + static_cast<std::ptrdiff_t>(index));
  // Keep the probe's cursor on the entry it would have reached next.
  if (static_cast<int>(index) < idHost) --idHost;
  ListChanged();
}

}  // namespace game
