#pragma once
// Message framing. Every message on the wire is
//   [uint16 LE body length][uint16 LE type][body]
// and one transport packet carries one or more whole messages back to back. A packet whose
// messages do not add up exactly to its length is malformed and is dropped whole.
//
// Message types below 64 belong to the library; the game and the lobby use their own ranges
// (the lobby uses 150-163). Types 2 and 5 are remote calls and commands; 32-34 are the
// connection events a transport delivers locally (they never travel on the wire).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine::net {

inline constexpr size_t kMessageHeaderBytes = 4;
inline constexpr size_t kMaxMessageBody = 65535;

namespace msg {
inline constexpr uint16_t Rpc = 2;           // server -> clients: remote call
inline constexpr uint16_t Command = 5;       // client -> server: command
inline constexpr uint16_t Connected = 32;    // local event: connection established
inline constexpr uint16_t Disconnected = 33; // local event: connection closed or lost
inline constexpr uint16_t Error = 34;        // local event: the socket itself failed
// Library protocol (see docs/protocol.md).
inline constexpr uint16_t Accept = 40;         // server -> client: connection accepted
inline constexpr uint16_t SceneChange = 41;    // server -> client: load this online scene
inline constexpr uint16_t Ready = 42;          // client -> server: scene loaded, send entities
inline constexpr uint16_t AddPlayer = 43;      // client -> server: make my player entity
inline constexpr uint16_t Spawn = 44;          // server -> client: entity in its initial form
inline constexpr uint16_t Destroy = 45;        // server -> client: entity removed
inline constexpr uint16_t State = 46;          // server -> client: one behaviour's delta
inline constexpr uint16_t Owner = 47;          // server -> client: you own / no longer own it
inline constexpr uint16_t SpawnFinished = 48;  // server -> client: initial entities all sent
}  // namespace msg

struct MessageView {
  uint16_t type = 0;
  std::span<const uint8_t> body;
};

// Appends one framed message. Returns false (and appends nothing) for a body over 65535 bytes.
bool AppendMessage(std::vector<uint8_t>& packet, uint16_t type, std::span<const uint8_t> body);

// Splits a packet into its messages (views into the packet). False for a malformed packet:
// out is then cleared, because a partly valid packet is not trusted.
bool SplitMessages(std::span<const uint8_t> packet, std::vector<MessageView>& out);

}  // namespace engine::net
