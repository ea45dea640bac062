/*
 * Scrolls a content rectangle behind a viewport by changing its anchoredPosition. Drags, ScrollBy
 * and inertia go through Move, which clamps; scrollbars and direct setters go through
 * SetNormalizedPosition. Measure supplies both rectangles in canvas units for them. SyncBars ends
 * these paths by updating the bars and notifying when the position changed, and LateUpdate
 * compares the bars with what SyncBars last stored to spot a user's drag.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"

namespace engine {

namespace {

struct Extents {
  Rect view, content;  // canvas reference units
  Vec2 scale{1};       // canvas units per content-parent unit
  bool ok = false;
};

Extents Measure(const ScrollRect& s) {
  Extents e;
  RectTransform* c = s.content.Get();
  if (!c) return e;
  GameObject* viewObj = s.viewport ? s.viewport->gameObject() : s.gameObject();
  e.view = ComputeUiLayout(viewObj).canvasRect();
  UiLayout cl = ComputeUiLayout(c->gameObject());
  e.content = cl.canvasRect();
  Transform* p = c->transform().parent();
  e.scale = p ? ComputeUiLayout(p->gameObject()).scale : Vec2(1);
  // Callers that move the content divide by this scale, so a zero leaves ok false.
  if (e.scale.x == 0 || e.scale.y == 0) return e;
  e.ok = true;
  return e;
}

// Scrolled fraction (0 = start edge shown) along one axis, and its inverse.
float Fraction(float viewMin, float viewLen, float contentMin, float contentLen) {
  float room = contentLen - viewLen;
  if (room <= 0) return 0;
  return Clamp01((viewMin - contentMin) / room);
}

}  // namespace

float ScrollRect::screenToUnits() const {
  Canvas* canvas = ComputeUiLayout(gameObject()).canvas;
  float f = canvas ? canvas->scaleFactor() : 1.0f;
  return f > 0 ? 1.0f / f : 1.0f;
}

void ScrollRect::Move(Vec2 delta) {
  RectTransform* c = content.Get();
  if (!c) return;
  Extents e = Measure(*this);
  if (!e.ok) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  // delta is in canvas units but anchoredPosition is in the content parent's: at scale 0.5, a move
  // of 10 adds 20.
  c->anchoredPosition += delta / e.scale;
  Clamp();
}

void ScrollRect::Clamp() {
  if (movementType != MovementType::Clamped) return;
  RectTransform* c = content.Get();
  Extents e = Measure(*this);
  if (!c || !e.ok) return;
  auto clampAxis = [](float viewMin, float viewLen, float contentMin, float contentLen) {
    if (contentLen <= viewLen) return viewMin - contentMin;  // sits at the start edge
    // With the view at 0 and 100 long and content 250 long, contentMin may run from -150 to 0;
    // -180 is corrected by 30.
    float lo = viewMin + viewLen - contentLen, hi = viewMin;
    float target = contentMin < lo ? lo : (contentMin > hi ? hi : contentMin);
    return target - contentMin;
  };
  Vec2 fix{0};
  if (horizontal) fix.x = clampAxis(e.view.x, e.view.width, e.content.x, e.content.width);
  if (vertical) fix.y = clampAxis(e.view.y, e.view.height, e.content.y, e.content.height);
  // Hitting an edge stops the glide on that axis only.
  if (fix.x != 0) velocity_.x = 0;
  if (fix.y != 0) velocity_.y = 0;
  c->anchoredPosition += fix / e.scale;
}

Vec2 ScrollRect::normalizedPosition() const {
  Extents e = Measure(*this);
  if (!e.ok) return Vec2(0, 1);
  float h = Fraction(e.view.x, e.view.width, e.content.x, e.content.width);
  float v = Fraction(e.view.y, e.view.height, e.content.y, e.content.height);
  // y runs down in rectangles but 1 means the top here, hence the flip.
  return {h, 1 - v};
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  RectTransform* c = content.Get();
  Extents e = Measure(*this);
  if (!c || !e.ok) return;
  float roomX = std::max(0.0f, e.content.width - e.view.width);
  float roomY = std::max(0.0f, e.content.height - e.view.height);
  float wantX = e.view.x - Clamp01(p.x) * roomX;
  // With 150 units of room, 0.25 puts the content's top 112.5 above the view's; 0 shows the
  // bottom.
  float wantY = e.view.y - (1 - Clamp01(p.y)) * roomY;
  Vec2 d{wantX - e.content.x, wantY - e.content.y};
  c->anchoredPosition += d / e.scale;
  SyncBars();
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition({v, normalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({normalizedPosition().x, v}); }

void ScrollRect::ScrollBy(Vec2 delta) {
  Move(delta);
  SyncBars();
}

void ScrollRect::OnBeginDrag(const PointerEvent&) {
  dragging_ = true;
  velocity_ = Vec2(0);
}

void ScrollRect::OnDrag(const PointerEvent& e) {
  Vec2 d = e.delta * screenToUnits();
  Move(d);
  float dt = world().time().deltaTime;
  if (dt > 0) {
    Vec2 v = d / dt;
    if (!horizontal) v.x = 0;
    if (!vertical) v.y = 0;
    velocity_ = velocity_ * 0.5f + v * 0.5f;  // smooths jittery finger samples
  }
  SyncBars();
}

void ScrollRect::OnEndDrag(const PointerEvent&) { dragging_ = false; }

void ScrollRect::SyncBars() {
  Extents e = Measure(*this);
  if (!e.ok) return;
  Vec2 n = normalizedPosition();
  if (Scrollbar* b = horizontalScrollbar.Get()) {
    b->SetValueWithoutNotify(n.x);
    b->SetSize(e.content.width > 0 ? e.view.width / e.content.width : 1);
    // Read back from the bar rather than copied from n, so an adjustment made by the bar is not
    // taken for a drag in LateUpdate.
    lastBarH_ = b->value();
  }
  if (Scrollbar* b = verticalScrollbar.Get()) {
    b->SetValueWithoutNotify(n.y);
    b->SetSize(e.content.height > 0 ? e.view.height / e.content.height : 1);
    lastBarV_ = b->value();
  }
  if (n != lastNotified_) {
    // Stored before the call, so a handler that comes back here at the same position does not
    // notify again.
    lastNotified_ = n;
    onValueChanged.Invoke(n);
  }
}

void ScrollRect::LateUpdate() {
  // A bar dragged since the last frame moves the content.
  Vec2 n = normalizedPosition();
  bool barMoved = false;
  // A negative stored value switches this check off. Only the axis whose bar moved is replaced;
  // the other keeps its current position.
  if (Scrollbar* b = horizontalScrollbar.Get(); b && lastBarH_ >= 0 && b->value() != lastBarH_) n.x = b->value(), barMoved = true;
  if (Scrollbar* b = verticalScrollbar.Get(); b && lastBarV_ >= 0 && b->value() != lastBarV_) n.y = b->value(), barMoved = true;
  if (barMoved) {
    velocity_ = Vec2(0);
    SetNormalizedPosition(n);
  }
  float dt = world().time().deltaTime;
  if (!dragging_ && dt > 0) {
    if (inertia && velocity_ != Vec2(0)) {
      Move(velocity_ * dt);
      // pow makes the slowdown independent of frame rate: with a rate of 0.1, a tenth of the speed
      // is left after one second, however many frames that took.
      velocity_ *= std::pow(decelerationRate, dt);
      // Scaling alone would creep on, so speeds under 1 unit per second are cut to 0.
      if (std::abs(velocity_.x) < 1) velocity_.x = 0;
      if (std::abs(velocity_.y) < 1) velocity_.y = 0;
    } else if (!inertia) {
      velocity_ = Vec2(0);
    }
    Clamp();  // content may have grown or shrunk this frame
  }
  SyncBars();
}

}  // namespace engine
