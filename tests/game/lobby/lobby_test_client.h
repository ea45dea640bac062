#pragma once
// LobbyTestClient: a bare lobby client for tests. Sends the lobby's records over a real
// NetClient to 127.0.0.1 and keeps what the master server sends back.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/net_client.h"
#include "game/lobby/master_msg_types.h"

namespace game::test {

class LobbyTestClient {
 public:
  LobbyTestClient();
  bool Connect(uint16_t port);
  void Update() { client_.Update(); }
  bool IsConnected() const { return client_.IsConnected(); }
  bool Disconnected() const { return disconnected_; }
  engine::net::NetClient& Net() { return client_; }

  void Register(const MasterMsgTypes::Room& room);
  void Unregister(const std::string& name = "");
  void RequestList();
  void SendCount(int port, int current);
  void Inquire(const std::string& text);
  void SendRaw(uint16_t type, const std::vector<uint8_t>& body);

  int listsReceived = 0;
  std::optional<std::vector<MasterMsgTypes::Room>> lastList;
  std::vector<std::string> addresses;

 private:
  engine::net::NetClient client_;
  bool disconnected_ = false;
};

// Runs `frame` (which should update every party once) until `done` holds or `timeoutMs` passes,
// sleeping a millisecond between frames. Returns whether `done` held.
bool PumpUntil(const std::function<void()>& frame, const std::function<bool()>& done, int timeoutMs = 5000);
// Runs `frame` for `ms` milliseconds: for "nothing more arrives" checks.
void PumpFor(const std::function<void()>& frame, int ms);

}  // namespace game::test
