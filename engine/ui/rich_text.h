#pragma once
// Rich-text markup of UI texts: "<color=yellow> Red: </color>hello".
//
// Recognised tags: <color=NAME|#RRGGBB|#RRGGBBAA>...</color>, <b>...</b>, <i>...</i>,
// <size=N>...</size>. Tags nest; a closing tag must match the innermost open tag. Anything that is
// not a well-formed recognised tag (unknown names, bad colours, a '<' without '>', a stray closing
// tag) is kept as literal text, so a malformed line still shows every character the player typed
// and parsing never fails. Tags left open at the end apply to the rest of the text.
//
// ParseRichText splits a text into runs of equal style for the renderer; StripRichText gives the
// characters a reader sees (dumps, logs, tests).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/color.h"

namespace engine {

struct TextRun {
  std::string text;
  std::optional<Color> color;  // none: the Text element's own colour
  bool bold = false;
  bool italic = false;
  std::optional<float> size;   // none: the Text element's font size
};

std::vector<TextRun> ParseRichText(std::string_view text);
std::string StripRichText(std::string_view text);

}  // namespace engine
