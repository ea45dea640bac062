#pragma once
// The library's own messages (types 40-48 and the command/remote-call layout of types 2 and 5):
// one struct per message with its encoder and a decoder that fails cleanly on any malformed
// body. docs/protocol.md describes the same bytes for writers of other clients.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/net/message.h"
#include "engine/net/net_reader.h"
#include "engine/net/net_writer.h"

namespace engine::net::proto {

struct Accept { uint32_t connectionId = 0; };
struct SceneChange { std::string sceneName; };  // empty: stay in the current scene
struct AddPlayer { uint32_t playerControllerId = 0; };

struct Spawn {
  uint32_t netId = 0;
  std::string templatePath;
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
  bool hasAuthority = false;   // the receiving client owns the entity
  bool isLocalPlayer = false;  // ... and it is that client's player
  std::vector<std::span<const uint8_t>> behaviours;  // initial form of each, in entity order
};

struct Destroy { uint32_t netId = 0; };

struct State {
  uint32_t netId = 0;
  uint32_t behaviourIndex = 0;
  std::span<const uint8_t> delta;  // the behaviour's delta form
};

struct Owner {
  uint32_t netId = 0;
  bool hasAuthority = false;
};

// Commands (type 5) and remote calls (type 2).
struct Call {
  uint32_t id = 0;
  uint32_t netId = 0;
  std::span<const uint8_t> args;
};

void Encode(NetWriter& w, const Accept& m);
void Encode(NetWriter& w, const SceneChange& m);
void Encode(NetWriter& w, const AddPlayer& m);
// The behaviours' initial forms come from the given writers.
void EncodeSpawn(NetWriter& w, const Spawn& header, std::span<const NetWriter> behaviours);
void Encode(NetWriter& w, const Destroy& m);
void EncodeState(NetWriter& w, uint32_t netId, uint32_t behaviourIndex, std::span<const uint8_t> delta);
void Encode(NetWriter& w, const Owner& m);
void EncodeCall(NetWriter& w, uint32_t id, uint32_t netId, std::span<const uint8_t> args);

// Decoders return nothing for a body that is truncated, over-long or otherwise malformed.
// The spans they return point into body.
std::optional<Accept> DecodeAccept(std::span<const uint8_t> body);
std::optional<SceneChange> DecodeSceneChange(std::span<const uint8_t> body);
std::optional<AddPlayer> DecodeAddPlayer(std::span<const uint8_t> body);
std::optional<Spawn> DecodeSpawn(std::span<const uint8_t> body);
std::optional<Destroy> DecodeDestroy(std::span<const uint8_t> body);
std::optional<State> DecodeState(std::span<const uint8_t> body);
std::optional<Owner> DecodeOwner(std::span<const uint8_t> body);
std::optional<Call> DecodeCall(std::span<const uint8_t> body);

// The most behaviours an entity may carry on the wire.
inline constexpr uint32_t kMaxBehaviours = 64;

}  // namespace engine::net::proto
