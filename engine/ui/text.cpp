#include "engine/ui/text.h"

namespace engine {

std::vector<TextRun> Text::runs() const {
  if (richText) return ParseRichText(text);
  if (text.empty()) return {};
  TextRun r;
  r.text = text;
  return {r};
}

std::string Text::plainText() const { return richText ? StripRichText(text) : text; }

}  // namespace engine
