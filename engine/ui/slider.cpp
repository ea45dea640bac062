/*
 * Keeps a slider's value within its range and maps pointer positions onto it. Setters, range
 * changes and pointer input all end in Set, which constrains the value and notifies only when the
 * stored one changes.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

float Slider::Constrain(float v) const {
  if (std::isnan(v)) v = min_;
  // The bounds may be reversed (min 10, max 0), so they are ordered before clamping.
  float lo = min_ < max_ ? min_ : max_, hi = min_ < max_ ? max_ : min_;
  v = Clamp(v, lo, hi);
  if (whole_) v = RoundHalfEven(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  float c = Constrain(v);
  if (c == value_) return;
  value_ = c;
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetRange(float min, float max) {
  min_ = min;
  max_ = max;
  Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
  whole_ = whole;
  Set(value_, true);
}

float Slider::normalizedValue() const {
  if (min_ == max_) return 0;
  return InverseLerp(min_, max_, value_);
}

// A reversed range works here too: with 10..0, t 0.25 gives 7.5 before any rounding.
void Slider::SetNormalizedValue(float t) { SetValue(LerpUnclamped(min_, max_, Clamp01(t))); }

void Slider::SetFromPointer(Vec2 p) {
  Rect r = ScreenRectOf(gameObject());
  float t = 0;
  switch (direction) {
    case Direction::LeftToRight: t = r.width > 0 ? (p.x - r.x) / r.width : 0; break;
    case Direction::RightToLeft: t = r.width > 0 ? 1 - (p.x - r.x) / r.width : 0; break;
    // y grows downward: with top 100 and height 200, a pointer at 150 gives 1 - 0.25 = 0.75.
    case Direction::BottomToTop: t = r.height > 0 ? 1 - (p.y - r.y) / r.height : 0; break;
    case Direction::TopToBottom: t = r.height > 0 ? (p.y - r.y) / r.height : 0; break;
  }
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEvent& e) {
  if (!IsInteractable()) return;
  SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
  if (!IsInteractable()) return;
  SetFromPointer(e.position);
}

}  // namespace engine
