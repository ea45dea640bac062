/*
 * Compares JSON state dumps, either by one number or by a short text saying where two of them
 * part. FirstDifference picks the first differing top-level section and lets FirstPlace descend
 * into it, growing the path at each level, while Short limits the values quoted.
 * WithoutMeasurements filters a dump before such a comparison.
 */
#include "dump_digest.h"

#include <algorithm>

namespace itest {

using nlohmann::json;

namespace {

std::string Short(const json& v) {
  std::string s = v.dump();
  return s.size() > 80 ? s.substr(0, 77) + "..." : s;
}

// The first place under `path` where a and b differ, as "path a != b"; "" when they are equal.
std::string FirstPlace(const json& a, const json& b, const std::string& path) {
  if (a == b) return "";
  if (a.is_object() && b.is_object()) {
    // A JSON object serves as a sorted set here: the union of both key lists, so a key missing on
    // either side is found too.
    json keys = json::object();
    for (const auto& [k, v] : a.items()) keys[k] = true;
    for (const auto& [k, v] : b.items()) keys[k] = true;
    for (const auto& [k, v] : keys.items()) {
      if (!a.contains(k)) return path + "." + k + " missing != " + Short(b[k]);
      if (!b.contains(k)) return path + "." + k + " " + Short(a[k]) + " != missing";
      std::string d = FirstPlace(a[k], b[k], path + "." + k);
      if (!d.empty()) return d;
    }
  }
  if (a.is_array() && b.is_array()) {
    // Shared entries are compared first, so the lengths are reported only when those all match:
    // [1,2] against [1,2,3] gives n = 2 and the first extra 3.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      std::string d = FirstPlace(a[i], b[i], path + "[" + std::to_string(i) + "]");
      if (!d.empty()) return d;
    }
    const json& longer = a.size() > b.size() ? a : b;
    return path + " " + std::to_string(a.size()) + " entries != " + std::to_string(b.size()) + ", the first extra " +
           Short(longer[n]);
  }
  return path + " " + Short(a) + " != " + Short(b);
}

}  // namespace

uint64_t DumpDigest(const json& dump) {
  uint64_t h = 1469598103934665603ull;
  // Bytes are taken as unsigned, since a negative char would be sign-extended and flip the upper
  // bits of h.
  for (unsigned char c : dump.dump()) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string FirstDifference(const json& a, const json& b) {
  if (a == b) return "";
  if (!a.is_object() || !b.is_object()) return "(whole dump) " + Short(a) + " != " + Short(b);
  json keys = json::object();
  for (const auto& [k, v] : a.items()) keys[k] = true;
  for (const auto& [k, v] : b.items()) keys[k] = true;
  for (const auto& [k, v] : keys.items()) {
    const json none = "missing";
    const json& x = a.contains(k) ? a[k] : none;
    const json& y = b.contains(k) ? b[k] : none;
    if (x != y) return k + ": " + FirstPlace(x, y, k);
  }
  return "";
}

json WithoutMeasurements(json dump) {
  // Erasing by key throws on a value that is not an object, hence the type checks; a key that is
  // absent is simply ignored.
  if (!dump.is_object()) return dump;
  dump.erase("server");
  if (dump.contains("players") && dump["players"].is_array()) {
    for (json& p : dump["players"]) {
      if (p.is_object()) p.erase("latency");
    }
  }
  if (dump.contains("interface") && dump["interface"].contains("hud") && dump["interface"]["hud"].is_object()) {
    dump["interface"]["hud"].erase("latencyText");
  }
  if (dump.contains("ui") && dump["ui"].contains("texts") && dump["ui"]["texts"].is_object()) {
    dump["ui"]["texts"].erase("textLetensy");
  }
  return dump;
}

}  // namespace itest
