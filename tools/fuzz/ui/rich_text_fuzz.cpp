// Rich-text and colour parsing take whatever a player types into the chat or a name field.
// Invariants checked: no crash, and the shown text never holds more bytes than the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/ui/color.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rich_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view s(reinterpret_cast<const char*>(data), size);
  auto runs = engine::ParseRichText(s);
  size_t total = 0;
  for (const auto& r : runs) total += r.text.size();
  if (total > size) std::abort();
  (void)engine::ParseColor(s);
  size_t n = engine::Utf8Length(s);
  if (engine::Utf8Prefix(s, n).size() != size) std::abort();
  return 0;
}
