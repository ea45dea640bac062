/*
 * Turns the lobby's incoming messages into plain fields that a test can read, and sends each
 * outgoing record with an immediate flush. Tests call Update() from the frame function they hand
 * to PumpUntil or PumpFor, and wait there for those fields to change. The handlers set in the
 * constructor hold this, so a client must stay at one address while it is in use.
 */
#include "tests/game/lobby/lobby_test_client.h"

#include <chrono>
#include <thread>

#include "engine/net/message.h"
#include "engine/net/net_message.h"
#include "engine/net/net_writer.h"
#include "game/lobby/network_master_server.h"

namespace game::test {

using M = MasterMsgTypes;

LobbyTestClient::LobbyTestClient() {
  client_.RegisterHandler(engine::net::msg::Disconnected, [this](engine::net::NetMessage&) { disconnected_ = true; });
  client_.RegisterHandler(M::ListOfHostsId, [this](engine::net::NetMessage& msg) {
    M::ListOfHostsMessage list;
    if (list.Deserialize(msg.reader)) lastList = list.hosts;
    // Rises even when decoding failed and lastList kept its old value, so a higher count means
    // that a reply came, not that it could be read.
    ++listsReceived;
  });
  client_.RegisterHandler(M::AddressRequest, [this](engine::net::NetMessage& msg) {
    M::TextRequestForIpAddes reply;
    if (reply.Deserialize(msg.reader)) addresses.push_back(reply.message);
  });
}

bool LobbyTestClient::Connect(uint16_t port) {
  // Cleared first so that a reused client does not report the end of its previous connection.
  disconnected_ = false;
  return client_.Connect("127.0.0.1", port, NetworkMasterServer::LobbyConfig());
}

template <typename Record>
static void SendRecord(engine::net::NetClient& c, uint16_t type, const Record& r) {
  engine::net::NetWriter w;
  r.Serialize(w);
  c.Send(type, w, 0);
  c.Flush();
}

void LobbyTestClient::Register(const M::Room& room) { SendRecord(client_, M::RegisterHostId, M::MsgHostDefinition{room}); }
void LobbyTestClient::Unregister(const std::string& name) {
  SendRecord(client_, M::UnregisterHostId, M::UnregisterHostMessage{name});
}
void LobbyTestClient::RequestList() {
  SendRecord(client_, M::RequestListOfHostsId, M::RequestHostListMessage{M::kHostListTypeName});
}
void LobbyTestClient::SendCount(int port, int current) {
  SendRecord(client_, M::CurrentPlayerHostId, M::CurrentPlayerHostMessage{port, current});
}
void LobbyTestClient::Inquire(const std::string& text) {
  SendRecord(client_, M::MessageIpAdder, M::TextRequestForIpAddes{text});
}
void LobbyTestClient::SendRaw(uint16_t type, const std::vector<uint8_t>& body) {
  client_.SendBytes(type, body, 0);
  client_.Flush();
}

bool PumpUntil(const std::function<void()>& frame, const std::function<bool()>& done, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    frame();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // One last frame after the deadline catches a condition met during the final sleep. With a
  // timeout of 0 the loop is skipped and this is the single try.
  frame();
  return done();
}

void PumpFor(const std::function<void()>& frame, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace game::test
