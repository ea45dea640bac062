/*
 * Maps 32-bit identifiers to handler records in one process-wide table, which registration fills
 * and both lookups read.
 */
#include "engine/net/remote_calls.h"

#include <cstdio>
#include <unordered_map>

namespace engine::net {
namespace {

std::unordered_map<uint32_t, RemoteCallInfo>& Table() {
  // Built on first use, so registrations running during static initialisation elsewhere still find
  // a constructed table.
  static std::unordered_map<uint32_t, RemoteCallInfo> table;
  return table;
}

}  // namespace

bool RegisterRemoteCall(const RemoteCallInfo& info) {
  auto& t = Table();
  auto it = t.find(info.id);
  if (it != t.end()) {
    if (it->second.key == info.key) return true;  // the same handler again: first use, twice
    log::Error("Remote call id " + RemoteCallName(info.id) + " of " + info.name + " is already taken by " +
               it->second.name);
    return false;
  }
  t.emplace(info.id, info);
  return true;
}

// The pointer stays valid as the table grows, since unordered_map does not move its elements on a
// rehash.
const RemoteCallInfo* FindRemoteCall(uint32_t id) {
  auto& t = Table();
  auto it = t.find(id);
  return it == t.end() ? nullptr : &it->second;
}

std::string RemoteCallName(uint32_t id) {
  if (const RemoteCallInfo* info = FindRemoteCall(id)) return info->name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08x", id);
  return buf;
}

}  // namespace engine::net
