#include "game/net/sync_player_hp.h"

namespace game {

// Both health components carry one variable, so the form is written out here rather than left to
// the library's generic one: the bytes are part of the protocol.
bool WriteHealthState(engine::net::NetWriter& w, int32_t hp, uint32_t dirtyBits, bool initialState) {
  const uint32_t value = static_cast<uint32_t>(hp < 0 ? 0 : hp);
  if (initialState) {
    w.WritePackedUInt32(value);
    return true;
  }
  w.WritePackedUInt32(dirtyBits);
  if (dirtyBits & 1u) {
    w.WritePackedUInt32(value);
    return true;
  }
  return false;
}

bool ReadHealthState(engine::net::NetReader& r, bool initialState, int32_t& hp) {
  if (initialState) {
    const uint32_t v = r.ReadPackedUInt32();
    if (!r.Ok()) return false;
    hp = static_cast<int32_t>(v);
    return true;
  }
  const uint32_t mask = r.ReadPackedUInt32();
  if (!r.Ok()) return false;
  if (mask & ~1u) {  // a bit this form does not have: not ours, or corrupt
    r.Fail();
    return false;
  }
  if (mask & 1u) {
    const uint32_t v = r.ReadPackedUInt32();
    if (!r.Ok()) return false;
    hp = static_cast<int32_t>(v);
  }
  return true;
}

}  // namespace game
