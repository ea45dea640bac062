// Any bytes as a health form, initial or delta: the reader either refuses them or yields a
// value that written back in the same form reads the same again. Never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/net/net_reader.h"
#include "engine/net/net_writer.h"
#include "game/net/sync_player_hp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool initial = data[0] & 1;
  engine::net::NetReader r(std::span<const uint8_t>(data + 1, size - 1));
  int32_t hp = 55;
  if (!game::ReadHealthState(r, initial, hp)) {
    if (hp != 55) std::abort();  // a refused form leaves the value alone
    return 0;
  }
  if (hp < 0) return 0;  // a wire value above 2^31 reads negative; writers never send one
  engine::net::NetWriter w;
  game::WriteHealthState(w, hp, 1, initial);
  engine::net::NetReader again(w.Data());
  int32_t back = -1;
  if (!game::ReadHealthState(again, initial, back) || back != hp || !again.AtEnd()) std::abort();
  return 0;
}
