#pragma once
// Color: an RGBA colour with float channels in [0, 1], as the UI model and the renderer share it.
// ParseColor reads the forms rich text uses: a name ("yellow", "red", ...) or "#RRGGBB",
// "#RRGGBBAA", "#RGB", "#RGBA". Anything else is rejected (std::nullopt), never guessed.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  bool operator==(const Color&) const = default;
};

inline constexpr Color kColorWhite{1, 1, 1, 1};
inline constexpr Color kColorBlack{0, 0, 0, 1};
inline constexpr Color kColorRed{1, 0, 0, 1};
inline constexpr Color kColorGreen{0, 1, 0, 1};
inline constexpr Color kColorBlue{0, 0, 1, 1};
inline constexpr Color kColorYellow{1, 1, 0, 1};
inline constexpr Color kColorGray{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color kColorClear{0, 0, 0, 0};

std::optional<Color> ParseColor(std::string_view text);
// "#RRGGBBAA" in upper case hex (dumps, logs).
std::string ColorToHex(const Color& c);

}  // namespace engine
