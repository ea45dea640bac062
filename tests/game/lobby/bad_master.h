#pragma once
// BadMaster: a "master server" on 127.0.0.1 that answers every host-list request with the bytes
// a test chooses, and the malformed replies the master client must drop.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/net/net_server.h"
#include "engine/net/net_writer.h"
#include "game/lobby/lobby_config.h"
#include "game/lobby/master_msg_types.h"

namespace game::test {

class BadMaster {
 public:
  explicit BadMaster(std::vector<uint8_t> reply) : reply_(std::move(reply)) {
    server_.RegisterHandler(MasterMsgTypes::RequestListOfHostsId, [this](engine::net::NetMessage& m) {
      server_.SendBytes(m.connectionId, MasterMsgTypes::ListOfHostsId, reply_, 0);
    });
    listening_ = server_.Listen(0, LobbyConnectionConfig(), "127.0.0.1");
  }
  bool listening() const { return listening_; }
  uint16_t Port() const { return server_.Port(); }
  void Update() { server_.Update(); }

 private:
  engine::net::NetServer server_;
  std::vector<uint8_t> reply_;
  bool listening_ = false;
};

inline std::vector<uint8_t> HostListBytes(const std::vector<MasterMsgTypes::Room>& rooms) {
  engine::net::NetWriter w;
  MasterMsgTypes::ListOfHostsMessage{rooms}.Serialize(w);
  return {w.Data().begin(), w.Data().end()};
}

struct BadHostList {
  const char* what;
  std::vector<uint8_t> bytes;
};

// Replies of two hosts damaged: cut short, or a count beyond the entries they carry.
inline std::vector<BadHostList> MalformedHostLists() {
  std::vector<uint8_t> good = HostListBytes(
      {{"A", "127.0.0.1", 7001, 50, 0, "1.0"}, {"B", "127.0.0.1", 7002, 50, 0, "1.0"}});
  std::vector<uint8_t> truncated(good.begin(), good.end() - 3);
  std::vector<uint8_t> countTooLarge = good;
  countTooLarge[0] = 3;
  std::vector<uint8_t> hugeCount = good;
  hugeCount[0] = hugeCount[1] = 0xFF;
  return {{"truncated", truncated}, {"count-larger-than-its-entries", countTooLarge}, {"count-65535", hugeCount}};
}

}  // namespace game::test
