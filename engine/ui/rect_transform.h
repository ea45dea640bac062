#pragma once
// RectTransform: where a UI element sits inside its parent's rectangle, in reference units.
//
// Coordinates are x right, y DOWN, origin at the parent's top left (the screen's orientation).
//   anchorMin, anchorMax  fractions (0..1) of the parent rectangle: the anchor box. Equal anchors
//                         pin the element to one point; (0,0)-(1,1) stretches it with the parent.
//   sizeDelta             the element's size minus the anchor box's size (for equal anchors: the
//                         size itself).
//   pivot                 the point of the element (fractions of its own size) that is placed.
//   anchoredPosition      offset of the pivot from the anchor box's point at `pivot`.
// So: size = (anchorMax - anchorMin) * parentSize + sizeDelta, and the pivot lands at
//   parentMin + lerp(anchorMin, anchorMax, pivot) * parentSize + anchoredPosition.
// The object's Transform localScale (x, y) scales the element and its children about the pivot.
//
// An object without a RectTransform under a canvas fills its parent (anchors 0..1, no offset).
// A root canvas's object always covers the canvas rectangle; its RectTransform is ignored.
// Nothing is cached: rectangles are computed from the chain of parents when asked (UI trees are
// shallow), so a change shows at once.
#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/ui/rect.h"

namespace engine {

class Canvas;
class GameObject;

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // Pins to one anchor point with a fixed size.
  void Place(Vec2 anchor, Vec2 size, Vec2 position = Vec2(0), Vec2 pivotAt = Vec2(0.5f));
  // Fills the parent, inset on every side by `inset` units.
  void Stretch(float inset = 0);
  // Sets sizeDelta so that the element's size becomes `size` in the current parent.
  void SetSize(Vec2 size);

  // The element's size in reference units (before scales).
  Vec2 size() const;
  // The rectangle in the canvas's reference units, scales applied.
  Rect canvasRect() const;
  // The rectangle in screen pixels.
  Rect screenRect() const;
};

// Layout of one object: its rectangle in its parent's unscaled frame, and how that frame maps to
// the canvas (origin + p * scale). Exposed for the renderer and the event system.
struct UiLayout {
  Rect local;           // reference units, the object's own unscaled frame
  Vec2 origin{0};       // canvas = origin + local * scale
  Vec2 scale{1};
  Canvas* canvas = nullptr;
  Rect canvasRect() const {
    return {origin.x + local.x * scale.x, origin.y + local.y * scale.y, local.width * scale.x,
            local.height * scale.y};
  }
};
UiLayout ComputeUiLayout(const GameObject* object);
// One step of the same computation: the layout of `object` inside its parent's layout (for walks
// that go down a tree once instead of up from every node).
UiLayout ChildUiLayout(const UiLayout& parent, const GameObject* object);
UiLayout CanvasUiLayout(Canvas* canvas);
// Screen pixels of any UI object (with or without a RectTransform).
Rect ScreenRectOf(const GameObject* object);

}  // namespace engine
