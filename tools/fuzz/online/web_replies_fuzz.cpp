// libFuzzer target for the game's readers of web service replies: the server list, whole
// numbers, versions and store identifiers. Whatever the bytes, every row read back has a name, a
// port in 1-65535 and a count in 0-1000000, and no more rows than asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/online/web_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t maxRows = size > 0 ? data[0] % 64 : 0;
  auto rows = game::ParseServerList(text, maxRows);
  if (rows.size() > maxRows) std::abort();
  for (const auto& r : rows) {
    if (r.name.empty() || r.port < 1 || r.port > 65535 || r.players < 0 || r.players > 1000000) std::abort();
    if (r.name.find('~') != std::string::npos || r.version.find('|') != std::string::npos) std::abort();
  }
  if (auto n = game::ParseDecimal(text); n && (*n > 999999999 || *n < -999999999)) std::abort();
  game::VersionIsNumeric(text);
  if (game::ValidStoreIdentifier(text) && text.find('/') != std::string_view::npos) std::abort();
  return 0;
}
