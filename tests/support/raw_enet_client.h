#pragma once
// RawEnetClient: a bare ENet peer that speaks the game's framing by hand (docs/protocol.md) and
// none of its rules, for tests that play a misbehaving client against a real server process.
// It binds to a loopback address of its choice (127.0.0.2, ...), so one test can stand for
// several machines.
//
//   RawEnetClient c("127.0.0.2");
//   ASSERT_TRUE(c.Connect(port, 3));    // waits for message 40 (accept)
//   c.SendMessage(0, 777, {});          // channel 0, type 777, empty body
//   c.Pump(100);                        // services the socket for 100 ms
#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

class RawEnetClient {
 public:
  explicit RawEnetClient(const std::string& bindAddress = "127.0.0.1") {
    static const bool ok = enet_initialize() == 0;
    (void)ok;
    ENetAddress a{};
    enet_address_set_host_ip(&a, bindAddress.c_str());
    a.port = 0;
    host_ = enet_host_create(&a, 1, 3, 0, 0);
  }
  ~RawEnetClient() {
    if (peer_ && connected_) {
      enet_peer_disconnect_now(peer_, 0);
      enet_host_flush(host_);
    }
    if (host_) enet_host_destroy(host_);
  }
  RawEnetClient(const RawEnetClient&) = delete;
  RawEnetClient& operator=(const RawEnetClient&) = delete;

  // Connects with the game's connect data and waits for the accept message (true) or a refusal
  // (false; DisconnectData() tells the server's reason).
  bool Connect(int port, size_t channels = 3, uint32_t data = 0x4F430001, int timeoutMs = 5000) {
    if (!host_) return false;
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = static_cast<enet_uint16>(port);
    peer_ = enet_host_connect(host_, &a, channels, data);
    if (!peer_) return false;
    return PumpUntil([this] { return accepted_ || closed_; }, timeoutMs) && accepted_;
  }

  // Connects at the ENet level only (the server's transport accepts it) and sends nothing.
  bool ConnectSilently(int port, int timeoutMs = 5000) { return Connect(port, 3, 0x4F430001, timeoutMs); }

  void SendMessage(int channel, uint16_t type, const std::vector<uint8_t>& body, bool reliable = true) {
    std::vector<uint8_t> p;
    p.push_back(static_cast<uint8_t>(body.size()));
    p.push_back(static_cast<uint8_t>(body.size() >> 8));
    p.push_back(static_cast<uint8_t>(type));
    p.push_back(static_cast<uint8_t>(type >> 8));
    p.insert(p.end(), body.begin(), body.end());
    SendPacket(channel, p, reliable);
  }

  void SendPacket(int channel, const std::vector<uint8_t>& bytes, bool reliable = true) {
    if (!peer_ || !connected_) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enet_peer_send(peer_, static_cast<enet_uint8>(channel), packet) < 0) enet_packet_destroy(packet);
  }

  void Pump(int ms) {
    PumpUntil([] { return false; }, ms);
  }

  template <class Pred>
  bool PumpUntil(Pred done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      ENetEvent e;
      while (host_ && enet_host_service(host_, &e, 5) > 0) {
        if (e.type == ENET_EVENT_TYPE_CONNECT) {
          connected_ = true;
        } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
          closed_ = true;
          connected_ = false;
          disconnectData_ = e.data;
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
          if (e.packet->dataLength >= 4 && e.packet->data[2] == 40 && e.packet->data[3] == 0) accepted_ = true;
          ++received_;
          CountMessages(e.packet->data, e.packet->dataLength);
          enet_packet_destroy(e.packet);
        }
        if (done()) return true;
      }
    }
    return true;
  }

  void Disconnect() {
    if (!peer_ || !connected_) return;
    enet_peer_disconnect(peer_, 0);
    PumpUntil([this] { return closed_; }, 2000);
  }

  bool accepted() const { return accepted_; }
  bool closed() const { return closed_; }
  uint32_t DisconnectData() const { return disconnectData_; }
  int received() const { return received_; }
  // Messages of `type` received so far (a packet may carry several).
  int MessagesOfType(uint16_t type) const {
    auto it = messages_.find(type);
    return it == messages_.end() ? 0 : it->second;
  }

 private:
  // The framing of docs/protocol.md: [body length u16][type u16][body], little-endian, repeated.
  void CountMessages(const uint8_t* p, size_t n) {
    size_t at = 0;
    while (at + 4 <= n) {
      size_t length = p[at] | (p[at + 1] << 8);
      uint16_t type = static_cast<uint16_t>(p[at + 2] | (p[at + 3] << 8));
      if (at + 4 + length > n) return;
      ++messages_[type];
      at += 4 + length;
    }
  }

  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool connected_ = false, accepted_ = false, closed_ = false;
  uint32_t disconnectData_ = 0;
  int received_ = 0;
  std::map<uint16_t, int> messages_;
};

}  // namespace testsupport
