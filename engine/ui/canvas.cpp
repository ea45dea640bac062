/*
 * Works out a canvas's pixel scale and its area in reference units. Nothing is cached: each call
 * reads the input's screen size again, so a resize shows at the next call.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

Vec2 Canvas::screenSize() const {
  Vec2 s = world().input().screenSize();
  // The negated tests catch NaN as well as zero.
  if (!(s.x > 0) || !(s.y > 0)) return referenceResolution;
  return s;
}

float Canvas::scaleFactor() const {
  if (renderMode == RenderMode::WorldSpace) return 1;
  if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return 1;
  Vec2 s = screenSize();
  if (screenMatchMode == ScreenMatchMode::Expand) {
    float f = std::min(s.x / referenceResolution.x, s.y / referenceResolution.y);
    return (f > 0 && std::isfinite(f)) ? f : 1;
  }
  float m = Clamp01(matchWidthOrHeight);
  float lw = std::log(s.x / referenceResolution.x), lh = std::log(s.y / referenceResolution.y);
  // 2560 x 720 on a 1280 x 720 reference with m = 0.5 gives exp(0.5 * ln 2), about 1.41.
  float f = std::exp(lw * (1 - m) + lh * m);
  return (f > 0 && std::isfinite(f)) ? f : 1;
}

Rect Canvas::rect() const {
  if (renderMode == RenderMode::WorldSpace) return {0, 0, referenceResolution.x, referenceResolution.y};
  // The divisor is never zero, as scaleFactor() replaces unusable results with 1.
  Vec2 s = screenSize() / scaleFactor();
  return {0, 0, s.x, s.y};
}

bool Canvas::isRootCanvas() const {
  // Starts at the parent, or this canvas would find itself.
  for (Transform* t = transform().parent(); t; t = t->parent()) {
    if (t->gameObject()->GetComponent<Canvas>()) return false;
  }
  return true;
}

}  // namespace engine
