// Any bytes as what one connected lobby client sends the master server: registrations,
// unregistrations, list requests, player counts and address inquiries, in any order, handled by
// the server's own handlers through its listener (a real client is connected over 127.0.0.1, set
// up once, so the list and the connection's entries carry over from one input to the next).
// Checked: nothing crashes; the list holds no more than one connection may register, every entry
// is under the sender's own address with a port in range and its texts within their caps.
//
// Input: a run of messages, each [type pick][body length][body]; the pick chooses among the
// lobby's client-to-master types (and a few others, which must be dropped).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/message.h"
#include "engine/net/net_client.h"
#include "engine/net/net_server.h"
#include "game/lobby/master_msg_types.h"
#include "game/lobby/network_master_server.h"

namespace {

using game::MasterMsgTypes;
using game::NetworkMasterServer;

void Check(bool ok) {
  if (!ok) std::abort();
}

const uint16_t kTypes[] = {
    MasterMsgTypes::RegisterHostId,      MasterMsgTypes::UnregisterHostId, MasterMsgTypes::RequestListOfHostsId,
    MasterMsgTypes::CurrentPlayerHostId, MasterMsgTypes::MessageIpAdder,   MasterMsgTypes::ListOfHostsId,
    MasterMsgTypes::AddressRequest,      engine::net::msg::Ready,
};

struct Rig {
  NetworkMasterServer master{0, "127.0.0.1"};
  engine::net::NetClient client;
  double now = 0;
  int conn = -1;

  Rig() {
    master.hostCheckDelay = 1e12f;  // the probe would dial whatever port a registration named
    master.TextServerInfo.reset();  // the in-memory event log is never trimmed
    master.requestsPerSecond = 1e9f;  // one connection feeds every input: let them all reach the handlers
    master.requestBurst = 1 << 30;
    master.InitializeServer();
  }
  void Frame() {
    now += 0.05;
    master.Update(now, 0.05f);
    client.Update();
  }
  // (Re)connects the one client; bounded to a few seconds of wall time.
  bool Connected() {
    engine::net::NetServer* listener = master.Listener();
    if (!listener || !listener->IsListening()) return false;
    if (conn >= 0 && listener->HasConnection(conn) && client.IsConnected()) return true;
    client.Disconnect();
    for (int i = 0; i < 50; ++i) Frame();
    if (!client.Connect("127.0.0.1", listener->Port(), NetworkMasterServer::LobbyConfig())) return false;
    for (int i = 0; i < 3000; ++i) {
      Frame();
      std::vector<int> conns = listener->Connections();
      if (client.IsConnected() && !conns.empty()) {
        conn = conns.back();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::fprintf(stderr, "master_server_fuzz: the client did not connect\n");
    return false;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig* rig = [] {
    engine::log::SetQuiet(true);
    return new Rig();
  }();
  if (!rig->Connected()) return 0;
  size_t at = 0;
  for (int n = 0; n < 16 && at + 2 <= size; ++n) {
    const uint16_t type = kTypes[data[at] % (sizeof(kTypes) / sizeof(kTypes[0]))];
    const size_t len = std::min<size_t>(data[at + 1], size - at - 2);
    std::vector<uint8_t> packet;
    engine::net::AppendMessage(packet, type, std::span<const uint8_t>(data + at + 2, len));
    at += 2 + len;
    rig->master.Listener()->InjectPacket(rig->conn, packet, n % 2);
    rig->Frame();
  }

  const auto& hosts = rig->master.HostList();
  Check(hosts.size() <= static_cast<size_t>(rig->master.maxHostsPerConnection));
  for (const game::dataHost& h : hosts) {
    Check(h.host.hostIPadres == "127.0.0.1");
    Check(h.host.hostPort >= 1 && h.host.hostPort <= 65535);
    Check(h.host.hostName.size() <= NetworkMasterServer::kMaxHostNameBytes);
    Check(h.host.buildVersion.size() <= NetworkMasterServer::kMaxBuildVersionBytes);
    Check(h.host.currentPlayer >= 0 && h.host.currentPlayer <= NetworkMasterServer::kMaxPlayerCount);
    Check(h.host.playerLimit >= 0 && h.host.playerLimit <= NetworkMasterServer::kMaxPlayerCount);
  }
  return 0;
}
