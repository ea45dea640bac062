/*
 * Computes UI rectangles from anchors, pivots, offsets and scales. ComputeUiLayout climbs parents
 * to a root canvas or to an object without a parent, then ChildUiLayout adds one level at a time
 * on the way back down. The size, canvas and screen queries repeat this walk on each call, and
 * SetSize uses it to solve for sizeDelta.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

UiLayout CanvasUiLayout(Canvas* canvas) {
  UiLayout l;
  l.canvas = canvas;
  // Without a root canvas the chain still needs a rectangle to start from.
  l.local = canvas ? canvas->rect() : Rect{0, 0, 1280, 720};
  return l;
}

UiLayout ComputeUiLayout(const GameObject* object) {
  if (!object) return CanvasUiLayout(nullptr);
  if (Canvas* c = object->GetComponent<Canvas>(); c && c->isRootCanvas()) return CanvasUiLayout(c);
  Transform* parentT = object->transform().parent();
  UiLayout parent = parentT ? ComputeUiLayout(parentT->gameObject()) : CanvasUiLayout(nullptr);
  return ChildUiLayout(parent, object);
}

UiLayout ChildUiLayout(const UiLayout& parent, const GameObject* object) {

  Vec2 aMin{0, 0}, aMax{1, 1}, pivot{0.5f, 0.5f}, pos{0, 0}, delta{0, 0};
  if (const auto* rt = object->GetComponent<RectTransform>()) {
    aMin = rt->anchorMin;
    aMax = rt->anchorMax;
    pivot = rt->pivot;
    pos = rt->anchoredPosition;
    delta = rt->sizeDelta;
  }
  const Rect& p = parent.local;
  Vec2 pMin = p.min(), pSize = p.size();
  Vec2 size = (aMax - aMin) * pSize + delta;
  Vec2 anchorAtPivot = pMin + (aMin + (aMax - aMin) * pivot) * pSize;
  Vec2 pivotPoint = anchorAtPivot + pos;
  Vec2 min = pivotPoint - size * pivot;

  UiLayout out;
  out.canvas = parent.canvas;
  out.local = {min.x, min.y, size.x, size.y};
  Vec3 ls = object->transform().localScale();
  Vec2 s{ls.x, ls.y};
  // Chosen so that the pivot stays put under scaling: with parent origin 0 and scale 1, a pivot at
  // 100 and s = 0.5 give origin 50, and 50 + 100 * 0.5 is 100 again.
  out.origin = parent.origin + pivotPoint * (Vec2(1) - s) * parent.scale;
  out.scale = parent.scale * s;
  return out;
}

Rect ScreenRectOf(const GameObject* object) {
  UiLayout l = ComputeUiLayout(object);
  float f = l.canvas ? l.canvas->scaleFactor() : 1.0f;
  return l.canvasRect().Scaled(f);
}

void RectTransform::Place(Vec2 anchor, Vec2 sz, Vec2 position, Vec2 pivotAt) {
  anchorMin = anchorMax = anchor;
  sizeDelta = sz;
  anchoredPosition = position;
  pivot = pivotAt;
}

void RectTransform::Stretch(float inset) {
  anchorMin = Vec2(0);
  anchorMax = Vec2(1);
  pivot = Vec2(0.5f);
  anchoredPosition = Vec2(0);
  sizeDelta = Vec2(-2 * inset);
}

void RectTransform::SetSize(Vec2 sz) {
  Vec2 parentSize{0};
  if (Transform* p = transform().parent()) parentSize = ComputeUiLayout(p->gameObject()).local.size();
  // For anchors 0 to 1 in a parent 300 wide, a width of 200 needs a sizeDelta of -100.
  sizeDelta = sz - (anchorMax - anchorMin) * parentSize;
}

Vec2 RectTransform::size() const { return ComputeUiLayout(gameObject()).local.size(); }
Rect RectTransform::canvasRect() const { return ComputeUiLayout(gameObject()).canvasRect(); }
Rect RectTransform::screenRect() const { return ScreenRectOf(gameObject()); }

}  // namespace engine
