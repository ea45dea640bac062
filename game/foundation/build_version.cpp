#include "game/foundation/build_version.h"

#include <cstdint>
#include <memory>

#include "engine/core/service.h"

namespace game {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool HasDigit(std::string_view s) {
  for (char c : s) {
    if (IsDigit(c)) return true;
  }
  return false;
}

struct Part {
  uint64_t number = 0;
  std::string_view rest;
};

// The next dotted part of `s` from `pos`, which moves past it and its dot.
Part NextPart(std::string_view s, size_t& pos) {
  Part p;
  size_t end = s.find('.', pos);
  if (end == std::string_view::npos) end = s.size();
  size_t i = pos;
  while (i < end && IsDigit(s[i])) {
    // Saturate: an absurd run of digits still orders after every sensible one.
    p.number = p.number > (UINT64_MAX - 9) / 10 ? UINT64_MAX : p.number * 10 + static_cast<uint64_t>(s[i] - '0');
    ++i;
  }
  p.rest = s.substr(i, end - i);
  pos = end < s.size() ? end + 1 : s.size();
  return p;
}

}  // namespace

BuildVersion& BuildVersion::Of(engine::World& world) { return engine::ServiceOf<BuildVersion>(world); }

int CompareBuildVersions(std::string_view a, std::string_view b) {
  bool da = HasDigit(a), db = HasDigit(b);
  if (!da || !db) return da == db ? 0 : (da ? 1 : -1);
  size_t pa = 0, pb = 0;
  while (pa < a.size() || pb < b.size()) {
    Part x = NextPart(a, pa), y = NextPart(b, pb);
    if (x.number != y.number) return x.number < y.number ? -1 : 1;
    int r = x.rest.compare(y.rest);
    if (r != 0) return r < 0 ? -1 : 1;
  }
  return 0;
}

}  // namespace game
