#pragma once
// DropLog: what a server says about the messages it drops, with bounded memory and log volume.
//
// The first drop of a message type from a connection is logged at once with its reason. Further
// drops of that type are only counted, and at most once a second per connection the counts go
// out as one summary line per type: "dropped N malformed messages of type T from connection C"
// (requests over a connection's rate limit: "dropped N messages of type T from connection C over
// its rate limit").
// A connection's entries are forgotten when it closes, and a connection keeps at most
// kTypesPerConnection types apart (the rest are counted together as type 65535), so a peer that
// sends every type there is, or reconnects over and over, cannot grow the table or the log
// without bound. Totals by kind since the start are kept for the metrics page; they never shrink.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/link_conditions.h"

namespace engine::net {

// Why a message was dropped.
// RateLimited: a request beyond what the upper layer lets one connection ask for (its handler
// exists, the message is whole, it is only too many).
enum class DropKind : uint8_t { Malformed, NotAccepted, NoHandler, RateLimited };
inline constexpr size_t kDropKinds = 4;
// "malformed", "not_accepted", "no_handler", "rate_limited": the label a metric gives the kind.
const char* DropKindName(DropKind kind);

class DropLog {
 public:
  static constexpr size_t kTypesPerConnection = 16;
  static constexpr uint16_t kOtherTypes = 0xFFFF;
  static constexpr double kSummaryIntervalMs = 1000.0;

  explicit DropLog(MsClock clock = {});

  void Drop(int connectionId, uint16_t type, DropKind kind);
  // Writes the summaries whose second has passed; call once per service.
  void Flush();
  void Forget(int connectionId);
  void Clear() { conns_.clear(); }

  size_t Connections() const { return conns_.size(); }
  size_t Entries() const;
  // Messages dropped since the start, of every connection, by kind.
  uint64_t Total(DropKind kind) const { return totals_[static_cast<size_t>(kind)]; }

 private:
  struct TypeCount {
    uint16_t type;
    uint32_t pending;  // dropped since the last line about this type
    bool rateLimited;  // the summary tells a flood of requests apart from broken messages
  };
  struct PerConnection {
    std::vector<TypeCount> types;
    double lastSummaryMs = 0;
  };
  // `reason` names the type in the first line about it ("no handler for message type" + " 12").
  void Note(int connectionId, uint16_t type, const char* reason, bool rateLimited);
  void Summarise(int connectionId, PerConnection& c, double now);

  MsClock clock_;
  std::unordered_map<int, PerConnection> conns_;
  std::array<uint64_t, kDropKinds> totals_{};
};

}  // namespace engine::net
