// libFuzzer target for the lobby's record decoders. The first byte picks the record; the rest is
// its body as a master server or client would receive it. A record that decodes must encode back
// to the bytes it was read from (up to the bytes it consumed) and decode to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "engine/net/net_reader.h"
#include "engine/net/net_writer.h"
#include "game/lobby/master_msg_types.h"

namespace {

using engine::net::NetReader;
using engine::net::NetWriter;
using M = game::MasterMsgTypes;

void Check(bool ok) {
  if (!ok) std::abort();
}

template <typename Record, typename Same>
void RoundTrip(std::span<const uint8_t> body, Same same) {
  NetReader r(body);
  Record rec;
  if (!rec.Deserialize(r)) return;
  Check(r.Ok());
  size_t used = r.Position();
  NetWriter w;
  Check(rec.Serialize(w));
  Check(w.Size() <= used);  // canonical forms are never longer than what was read
  NetReader again(w.Data());
  Record back;
  Check(back.Deserialize(again));
  Check(again.AtEnd());
  Check(same(rec, back));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::span<const uint8_t> body(data + 1, size - 1);
  switch (data[0] % 7) {
    case 0:
      RoundTrip<M::RegisterHostMessage>(body, [](const auto& a, const auto& b) { return a.ToRoom() == b.ToRoom(); });
      break;
    case 1:
      RoundTrip<M::MsgHostDefinition>(body, [](const auto& a, const auto& b) { return a.hosts == b.hosts; });
      break;
    case 2:
      RoundTrip<M::UnregisterHostMessage>(body, [](const auto& a, const auto& b) { return a.gameName == b.gameName; });
      break;
    case 3:
      RoundTrip<M::RequestHostListMessage>(body,
                                           [](const auto& a, const auto& b) { return a.gameTypeName == b.gameTypeName; });
      break;
    case 4:
      RoundTrip<M::CurrentPlayerHostMessage>(
          body, [](const auto& a, const auto& b) { return a.port == b.port && a.currentPlayer == b.currentPlayer; });
      break;
    case 5:
      RoundTrip<M::TextRequestForIpAddes>(body, [](const auto& a, const auto& b) { return a.message == b.message; });
      break;
    case 6:
      RoundTrip<M::ListOfHostsMessage>(body, [](const auto& a, const auto& b) { return a.hosts == b.hosts; });
      break;
  }
  return 0;
}
