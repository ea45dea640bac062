#pragma once
// Text: a UI text element. `text` may carry rich-text tags (rich_text.h) when richText is on;
// runs() gives the styled pieces for drawing and plainText() the characters a reader sees (what
// dumps and tests compare). fontSize is in reference units; the renderer multiplies by the
// canvas's scaleFactor. Line breaks are "\n".
//
// PreferredSize measures the text in reference units, wrapped at maxWidth (0: no wrapping). The
// headless model estimates it (every character half the font size wide, lines fontSize *
// lineSpacing high); a window with real fonts installs its own measure with SetTextMeasure so
// layout follows the glyphs it draws.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/rich_text.h"

namespace engine {

class Text : public Graphic {
 public:
  enum class Align {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
  };
  enum class Style { Normal, Bold, Italic, BoldItalic };

  std::string text;
  float fontSize = 14;
  Align alignment = Align::UpperLeft;
  Style fontStyle = Style::Normal;
  bool richText = true;
  bool wrap = true;          // wrap at the rectangle's width; otherwise overflow sideways
  float lineSpacing = 1;
  std::string font;          // a font asset name; empty for the default font

  std::vector<TextRun> runs() const;
  std::string plainText() const;
  Vec2 PreferredSize(float maxWidth = 0) const;
  const char* kind() const override { return "Text"; }
};

using TextMeasure = std::function<Vec2(const Text& text, float maxWidth)>;
// Replaces the process's text measure; an empty function restores the estimate.
void SetTextMeasure(TextMeasure measure);
Vec2 EstimateTextSize(const Text& text, float maxWidth);

}  // namespace engine
