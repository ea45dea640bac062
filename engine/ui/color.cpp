/*
 * Converts between colour text and float RGBA. ParseColor strips quotes, then reads text that
 * starts with '#' as hex digits and looks up the rest in a fixed name table, ignoring ASCII case.
 * ColorToHex goes the other way, always with eight digits. Neither keeps any state between calls.
 */
#include "engine/ui/color.h"

#include <cmath>
#include <cstdio>

namespace engine {

namespace {

struct NamedColor {
  std::string_view name;
  unsigned rgb;
};

// The HTML colour names rich text accepts.
constexpr NamedColor kNames[] = {
    {"aqua", 0x00ffff},    {"black", 0x000000},  {"blue", 0x0000ff},   {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff}, {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},   {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},   {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080}, {"red", 0xff0000},    {"silver", 0xc0c0c0},
    {"teal", 0x008080},    {"white", 0xffffff},  {"yellow", 0xffff00},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::optional<Color> ParseColor(std::string_view text) {
  // One matching pair is removed; a mixed pair stays and makes the name lookup fail. The size test
  // keeps a lone quote from counting as both ends.
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
    text = text.substr(1, text.size() - 2);
  }
  if (text.empty()) return std::nullopt;
  if (text[0] != '#') {
    for (const auto& n : kNames) {
      if (EqualsNoCase(n.name, text)) {
        return Color(((n.rgb >> 16) & 0xff) / 255.0f, ((n.rgb >> 8) & 0xff) / 255.0f, (n.rgb & 0xff) / 255.0f, 1);
      }
    }
    return std::nullopt;
  }
  std::string_view hex = text.substr(1);
  int d[8];
  for (size_t i = 0; i < hex.size(); ++i) {
    // d has room for eight digits, so a ninth is rejected before it is stored.
    if (i >= 8) return std::nullopt;
    d[i] = HexDigit(hex[i]);
    if (d[i] < 0) return std::nullopt;
  }
  auto byte = [&](int hi, int lo) { return (d[hi] * 16 + d[lo]) / 255.0f; };
  // A short digit stands for its doubled pair: 8 gives 8 * 17 = 136, the same as 88, and f gives
  // 255.
  auto nib = [&](int i) { return (d[i] * 17) / 255.0f; };
  switch (hex.size()) {
    case 3: return Color(nib(0), nib(1), nib(2), 1);
    case 4: return Color(nib(0), nib(1), nib(2), nib(3));
    case 6: return Color(byte(0, 1), byte(2, 3), byte(4, 5), 1);
    case 8: return Color(byte(0, 1), byte(2, 3), byte(4, 5), byte(6, 7));
    default: return std::nullopt;
  }
}

std::string ColorToHex(const Color& c) {
  auto ch = [](float v) {
    // Written as a negation so that NaN also becomes 0. In range, 0.5 gives 127.5, which lround
    // takes to 128.
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<int>(std::lround(v * 255.0f));
  };
  // Nine characters and the terminator.
  char buf[10];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", ch(c.r), ch(c.g), ch(c.b), ch(c.a));
  return buf;
}

}  // namespace engine
