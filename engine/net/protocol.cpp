/*
 * Converts each message struct to and from its body bytes. Encoders append the fields in a fixed
 * order, and the decoders read them back in that same order, so the two must change together.
 * Fixed layouts end in Done, which insists that the body was used up exactly, while state and call
 * messages hand their unread tail on as a span. Decoders run several reads before asking Ok(), so
 * they depend on the reader remembering a failure.
 */
#include "engine/net/protocol.h"

namespace engine::net::proto {
namespace {

// Catches both ends of a bad length: a read past the end clears Ok(), and leftover bytes fail
// AtEnd().
template <class T>
std::optional<T> Done(const NetReader& r, T value) {
  if (!r.Ok() || !r.AtEnd()) return std::nullopt;
  return value;
}

}  // namespace

void Encode(NetWriter& w, const Accept& m) { w.WritePackedUInt32(m.connectionId); }
void Encode(NetWriter& w, const SceneChange& m) { w.WriteString(m.sceneName); }
void Encode(NetWriter& w, const AddPlayer& m) { w.WritePackedUInt32(m.playerControllerId); }

// The forms come from the behaviours argument; h.behaviours is not read. Each form gets a length
// prefix so that the receiver can give every behaviour its own bounded slice, and an empty form is
// just a zero length.
void EncodeSpawn(NetWriter& w, const Spawn& h, std::span<const NetWriter> behaviours) {
  w.WritePackedUInt32(h.netId);
  w.WriteString(h.templatePath);
  w.WriteVector3(h.position);
  w.WriteQuaternion(h.rotation);
  uint8_t flags = (h.hasAuthority ? 1 : 0) | (h.isLocalPlayer ? 2 : 0);
  w.WriteByte(flags);
  w.WritePackedUInt32(static_cast<uint32_t>(behaviours.size()));
  for (const NetWriter& b : behaviours) {
    w.WritePackedUInt32(static_cast<uint32_t>(b.Size()));
    w.WriteBytes(b.Data());
  }
}

void Encode(NetWriter& w, const Destroy& m) { w.WritePackedUInt32(m.netId); }

void EncodeState(NetWriter& w, uint32_t netId, uint32_t behaviourIndex, std::span<const uint8_t> delta) {
  w.WritePackedUInt32(netId);
  w.WritePackedUInt32(behaviourIndex);
  w.WriteBytes(delta);
}

void Encode(NetWriter& w, const Owner& m) {
  w.WritePackedUInt32(m.netId);
  w.WriteBool(m.hasAuthority);
}

// The arguments need no length because they run to the end of the body. Id 300, netId 5 and one
// argument byte 7 become 241, 60, 5, 7.
void EncodeCall(NetWriter& w, uint32_t id, uint32_t netId, std::span<const uint8_t> args) {
  w.WritePackedUInt32(id);
  w.WritePackedUInt32(netId);
  w.WriteBytes(args);
}

std::optional<Accept> DecodeAccept(std::span<const uint8_t> body) {
  NetReader r(body);
  Accept m{r.ReadPackedUInt32()};
  return Done(r, m);
}

std::optional<SceneChange> DecodeSceneChange(std::span<const uint8_t> body) {
  NetReader r(body);
  SceneChange m{r.ReadString()};
  return Done(r, m);
}

std::optional<AddPlayer> DecodeAddPlayer(std::span<const uint8_t> body) {
  NetReader r(body);
  AddPlayer m{r.ReadPackedUInt32()};
  return Done(r, m);
}

std::optional<Spawn> DecodeSpawn(std::span<const uint8_t> body) {
  NetReader r(body);
  Spawn m;
  m.netId = r.ReadPackedUInt32();
  m.templatePath = r.ReadString();
  m.position = r.ReadVector3();
  m.rotation = r.ReadQuaternion();
  uint8_t flags = r.ReadByte();
  // Bit 0 is authority and bit 1 is local player, so values 0 to 3 are valid and 4, for example,
  // is refused.
  if (flags & ~3u) return std::nullopt;
  m.hasAuthority = flags & 1;
  m.isLocalPlayer = flags & 2;
  uint32_t count = r.ReadPackedUInt32();
  // The count is capped before the loop, so a huge value cannot drive it. A netId of 0 is refused
  // because it marks an entity that is not spawned.
  if (!r.Ok() || count > kMaxBehaviours || m.netId == 0 || m.templatePath.empty()) return std::nullopt;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t len = r.ReadPackedUInt32();
    // The length must fit in what is left of the body before a slice of that size is taken.
    if (!r.Ok() || len > r.Remaining()) return std::nullopt;
    m.behaviours.push_back(r.ReadBytes(len));
  }
  return Done(r, std::move(m));
}

std::optional<Destroy> DecodeDestroy(std::span<const uint8_t> body) {
  NetReader r(body);
  Destroy m{r.ReadPackedUInt32()};
  return Done(r, m);
}

std::optional<State> DecodeState(std::span<const uint8_t> body) {
  NetReader r(body);
  State m;
  m.netId = r.ReadPackedUInt32();
  m.behaviourIndex = r.ReadPackedUInt32();
  // Done is not used here, because whatever follows the index is the delta, which may be empty.
  if (!r.Ok() || m.behaviourIndex >= kMaxBehaviours) return std::nullopt;
  m.delta = r.Rest();
  return m;
}

std::optional<Owner> DecodeOwner(std::span<const uint8_t> body) {
  NetReader r(body);
  Owner m;
  m.netId = r.ReadPackedUInt32();
  uint8_t b = r.ReadByte();
  // A bool must be exactly 0 or 1. A missing byte is caught by Done below.
  if (b > 1) return std::nullopt;
  m.hasAuthority = b == 1;
  return Done(r, m);
}

// Only the two ids are checked here. Whether the arguments fit the handler shows when the call is
// invoked.
std::optional<Call> DecodeCall(std::span<const uint8_t> body) {
  NetReader r(body);
  Call m;
  m.id = r.ReadPackedUInt32();
  m.netId = r.ReadPackedUInt32();
  if (!r.Ok()) return std::nullopt;
  m.args = r.Rest();
  return m;
}

}  // namespace engine::net::proto
