#pragma once
// DropLog: what a server says about the messages it drops, with bounded memory and log volume.
//
// The first drop of a message type from a connection is logged at once with its reason. Further
// drops of that type are only counted, and at most once a second per connection the counts go
// out as one summary line per type: "dropped N malformed messages of type T from connection C".
// A connection's entries are forgotten when it closes, and a connection keeps at most
// kTypesPerConnection types apart (the rest are counted together as type 65535), so a peer that
// sends every type there is, or reconnects over and over, cannot grow the table or the log
// without bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/link_conditions.h"

namespace engine::net {

class DropLog {
 public:
  static constexpr size_t kTypesPerConnection = 16;
  static constexpr uint16_t kOtherTypes = 0xFFFF;
  static constexpr double kSummaryIntervalMs = 1000.0;

  explicit DropLog(MsClock clock = {});

  // `reason` names the type in a line ("no handler for message type" + " 12"); it is only
  // built into a line for the first drop of a type, so pass a literal.
  void Drop(int connectionId, uint16_t type, const char* reason);
  // Writes the summaries whose second has passed; call once per service.
  void Flush();
  void Forget(int connectionId);
  void Clear() { conns_.clear(); }

  size_t Connections() const { return conns_.size(); }
  size_t Entries() const;

 private:
  struct TypeCount {
    uint16_t type;
    uint32_t pending;  // dropped since the last line about this type
  };
  struct PerConnection {
    std::vector<TypeCount> types;
    double lastSummaryMs = 0;
  };
  void Summarise(int connectionId, PerConnection& c, double now);

  MsClock clock_;
  std::unordered_map<int, PerConnection> conns_;
};

}  // namespace engine::net
