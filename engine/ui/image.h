#pragma once
// Image: a UI picture. A renderer reads sprite (name; empty draws a plain rectangle in the
// colour), drawColor(), type, and for Filled images fillMethod, fillOrigin, fillClockwise and
// fillAmount() in [0, 1] (the part of the picture shown: a health bar, the free-money timer ring).
//   Horizontal: fillOrigin 0 from the left, 1 from the right.
//   Vertical:   fillOrigin 0 from the bottom, 1 from the top.
//   Radial360:  fillOrigin 0 bottom, 1 right, 2 top, 3 left; sweeps clockwise when fillClockwise.
//   Radial90 / Radial180: the same with the quarter / half circle.
// SetNativeSize makes the element as large as its sprite's natural size.
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine {

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  Sprite sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v);  // clamped to [0, 1]; NaN reads as 0
  void SetNativeSize();

  const char* kind() const override { return "Image"; }

 private:
  float fillAmount_ = 1;
};

}  // namespace engine
