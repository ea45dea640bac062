#pragma once
// Graphic: the base of everything the UI draws (Text, Image). What a renderer reads:
//   drawn()        active, enabled, under an enabled canvas: draw it
//   screenRect()   where, in screen pixels
//   drawColor()    colour with every alpha applied (own colour, fade, canvas groups)
//   screenClip()   the clip rectangle of RectMask ancestors, if any
// and the subclass's own data (text runs, sprite, fill). CollectUi (ui_query.h) gives every drawn
// graphic in draw order with its rectangle, clip and canvas-group alpha worked out in one walk;
// prefer it to asking each graphic when drawing a whole frame.
//
// Fades (CrossFadeAlpha) multiply the alpha separately from `color`, so code that sets a colour
// keeps its fade and the other way round; a fade is a pure function of game time (start, length,
// from, to) and needs no ticking. raycastTarget: whether the element catches the pointer (a
// non-interactable button still blocks what is behind it).
#include <optional>

#include "engine/core/component.h"
#include "engine/ui/color.h"
#include "engine/ui/rect.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  Color color = kColorWhite;
  bool raycastTarget = true;

  // Moves the fade alpha from its current value to `alpha` over `duration` seconds of game time;
  // a duration of 0 or less sets it at once.
  void CrossFadeAlpha(float alpha, float duration);
  float fadeAlpha() const;
  bool fading() const;
  // Sets color.a (keeps r, g, b).
  void SetAlpha(float a) { color.a = a; }

  bool drawn() const;
  Color drawColor() const;
  Rect screenRect() const;
  std::optional<Rect> screenClip() const;
  // The canvas this graphic belongs to (the root canvas above it), or nullptr.
  Canvas* canvas() const;
  RectTransform* rectTransform() const;
  // Whether the pointer at a screen point hits this element (drawn, raycastTarget, inside the
  // rectangle and the clip, canvas groups let it through).
  bool HitTest(Vec2 screenPoint) const;

  // "Text", "Image": for the renderer's switch and for dumps.
  virtual const char* kind() const = 0;

 private:
  float fadeFrom_ = 1, fadeTo_ = 1;
  double fadeStart_ = 0;
  float fadeLength_ = 0;
};

}  // namespace engine
