/*
 * Splits a text into runs or plain characters and measures it. PreferredSize asks the process-wide
 * measure when one is installed and otherwise estimates from the character count, with rich-text
 * tags stripped first.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/input_field.h"

namespace engine {

std::vector<TextRun> Text::runs() const {
  if (richText) return ParseRichText(text);
  if (text.empty()) return {};
  TextRun r;
  r.text = text;
  return {r};
}

std::string Text::plainText() const { return richText ? StripRichText(text) : text; }

namespace {
// A function-local static is built on first use, so a measure can be installed even during static
// initialisation.
TextMeasure& Measure() {
  static TextMeasure m;
  return m;
}
}  // namespace

void SetTextMeasure(TextMeasure measure) { Measure() = std::move(measure); }

Vec2 EstimateTextSize(const Text& t, float maxWidth) {
  const float charWidth = t.fontSize * 0.5f, lineHeight = t.fontSize * t.lineSpacing;
  std::string plain = t.plainText();
  float widest = 0;
  int lines = 0;
  size_t start = 0;
  while (true) {
    size_t end = plain.find('\n', start);
    std::string_view line(plain.data() + start, (end == std::string::npos ? plain.size() : end) - start);
    float w = static_cast<float>(Utf8Length(line)) * charWidth;
    if (t.wrap && maxWidth > 0 && w > maxWidth) {
      lines += static_cast<int>(std::ceil(w / maxWidth));
      widest = maxWidth;
    } else {
      lines += 1;
      widest = std::max(widest, w);
    }
    // Testing at the end makes an empty text count as one line, and a trailing newline adds
    // another.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {widest, static_cast<float>(lines) * lineHeight};
}

Vec2 Text::PreferredSize(float maxWidth) const {
  if (Measure()) return Measure()(*this, maxWidth);
  return EstimateTextSize(*this, maxWidth);
}

}  // namespace engine
