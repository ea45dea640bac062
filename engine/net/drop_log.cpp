/*
 * Counts dropped messages and limits how many log lines they cause. Drop adds to the totals by
 * kind, then Note either logs a connection's first drop of a type or raises that type's pending
 * count. Flush turns pending counts into summary lines once a connection's interval has passed,
 * and Forget writes what is left before erasing the entry. The totals sit apart from the
 * connection table, so forgetting a connection leaves them unchanged.
 */
#include "engine/net/drop_log.h"

#include "engine/core/log.h"

namespace engine::net {

DropLog::DropLog(MsClock clock) : clock_(clock ? std::move(clock) : SteadyMsClock()) {}

const char* DropKindName(DropKind kind) {
  switch (kind) {
    case DropKind::Malformed: return "malformed";
    case DropKind::NotAccepted: return "not_accepted";
    case DropKind::NoHandler: return "no_handler";
    case DropKind::RateLimited: return "rate_limited";
  }
  return "other";
}

void DropLog::Drop(int connectionId, uint16_t type, DropKind kind) {
  ++totals_[static_cast<size_t>(kind)];
  const char* reason = kind == DropKind::Malformed     ? "malformed packet dropped, counted as type"
                       : kind == DropKind::NotAccepted ? "not accepted from peers: message type"
                       : kind == DropKind::RateLimited ? "requests over the rate limit dropped, message type"
                                                       : "no handler for message type";
  Note(connectionId, type, reason, kind == DropKind::RateLimited);
}

void DropLog::Note(int connectionId, uint16_t type, const char* reason, bool rateLimited) {
  // Creates the entry on a connection's first drop; it stays until Forget or Clear.
  PerConnection& c = conns_[connectionId];
  for (TypeCount& t : c.types) {
    if (t.type == type) {
      ++t.pending;
      return;
    }
  }
  // The last slot is kept for kOtherTypes. With 15 types listed, a 16th goes to Note again as
  // 65535, which takes that slot and is logged; a 17th finds it and only adds to its pending
  // count. The exemption for kOtherTypes ends the recursion.
  if (c.types.size() >= kTypesPerConnection - 1 && type != kOtherTypes) {
    Note(connectionId, kOtherTypes, "messages of too many types dropped, counted together as type", false);
    return;
  }
  // Pending starts at 0 because the line logged next already reports this drop.
  c.types.push_back(TypeCount{type, 0, rateLimited});
  log::Warning("Connection " + std::to_string(connectionId) + ": " + reason + " " + std::to_string(type));
}

void DropLog::Summarise(int connectionId, PerConnection& c, double now) {
  bool any = false;
  for (TypeCount& t : c.types) {
    if (t.pending == 0) continue;
    log::Warning("dropped " + std::to_string(t.pending) + (t.rateLimited ? " messages of type " : " malformed messages of type ") +
                 std::to_string(t.type) + " from connection " + std::to_string(connectionId) +
                 (t.rateLimited ? " over its rate limit" : ""));
    t.pending = 0;
    any = true;
  }
  // The interval restarts only when something was written. After a summary at 5000 ms, a Flush at
  // 5400 waits and one at 6000 writes.
  if (any) c.lastSummaryMs = now;
}

void DropLog::Flush() {
  if (conns_.empty()) return;
  double now = clock_();
  for (auto& [id, c] : conns_) {
    if (now - c.lastSummaryMs >= kSummaryIntervalMs) Summarise(id, c, now);
  }
}

void DropLog::Forget(int connectionId) {
  auto it = conns_.find(connectionId);
  if (it == conns_.end()) return;
  Summarise(connectionId, it->second, clock_());  // the last counts are not lost with the peer
  conns_.erase(it);
}

size_t DropLog::Entries() const {
  size_t n = 0;
  for (const auto& [id, c] : conns_) n += c.types.size();
  return n;
}

}  // namespace engine::net
