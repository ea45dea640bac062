#pragma once
// Canvas: the root of a UI tree. Everything below it is laid out in reference units
// (referenceResolution, 1280 x 720 by default) and drawn scaled to the screen.
//
// Screen-space canvases (the default) cover the whole screen. The scale from reference units to
// pixels blends the width and the height ratios geometrically: scale = (sw/rw)^(1-m) * (sh/rh)^m
// with m = matchWidthOrHeight (0 follows the width, 1 the height). The canvas rectangle in
// reference units is then screen / scale, so on a wider screen a 1280 x 720 canvas grows wider
// and anchored elements keep to their edges. With screenMatchMode Expand the scale is the smaller
// of the two ratios instead, so the canvas is never smaller than the reference in either direction:
// a layout made for 1280 x 720 fits a 4:3 and a 21:9 screen alike, growing only on the free side.
//
// World-space canvases (name plates over players) have the rectangle (0, 0, referenceResolution),
// scale 1, and are placed in the 3D scene by the renderer through the canvas object's transform,
// worldUnitsPerReferenceUnit metres per unit. They take no pointer input.
//
// Draw order: root canvases by sortingOrder (then creation order); inside a canvas, hierarchy
// order, parents before children and later siblings on top. A Canvas below another canvas is just
// part of its parent's tree (its own sortingOrder is ignored).
#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/ui/rect.h"

namespace engine {

class Canvas : public Component {
 public:
  enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Vec2 referenceResolution{1280, 720};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 0;
  float worldUnitsPerReferenceUnit = 0.01f;

  // Screen pixels per reference unit (1 for world space).
  float scaleFactor() const;
  // The screen in pixels, as the input snapshot reports it.
  Vec2 screenSize() const;
  // The canvas area in reference units, origin top left.
  Rect rect() const;
  // No Canvas above this one.
  bool isRootCanvas() const;
};

}  // namespace engine
