/*
 * Turns a pointer position on the bar into a clamped value and tells listeners when it changes. A
 * press and a drag both go through FromPointer, which works from the bar's screen rectangle and
 * current size.
 */
#include "engine/ui/scrollbar.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// NaN is turned into 0 because NaN never equals itself: once stored, it would make SetValue notify
// on every call.
void Scrollbar::SetValueWithoutNotify(float v) { value_ = std::isnan(v) ? 0 : Clamp01(v); }

void Scrollbar::SetValue(float v) {
  float old = value_;
  SetValueWithoutNotify(v);
  if (value_ != old) onValueChanged.Invoke(value_);
}

void Scrollbar::SetSize(float s) { size_ = std::isnan(s) ? 0 : Clamp01(s); }

void Scrollbar::FromPointer(Vec2 p) {
  Rect r = ScreenRectOf(gameObject());
  // The handle's centre follows the pointer; the track it can use is the bar minus the handle.
  auto along = [&](float pos, float start, float length, bool invert) {
    // With size 0.2 on a bar 100 long the track is 80, so a pointer at 50 gives (50 - 10) / 80 =
    // 0.5.
    float track = length * (1 - size_);
    if (track <= 0) return 0.0f;
    float t = (pos - start - length * size_ * 0.5f) / track;
    return invert ? 1 - t : t;
  };
  switch (direction) {
    case Direction::LeftToRight: SetValue(along(p.x, r.x, r.width, false)); break;
    case Direction::RightToLeft: SetValue(along(p.x, r.x, r.width, true)); break;
    // Screen y grows downward, so the result is inverted to put 1 at the top.
    case Direction::BottomToTop: SetValue(along(p.y, r.y, r.height, true)); break;
    case Direction::TopToBottom: SetValue(along(p.y, r.y, r.height, false)); break;
  }
}

void Scrollbar::OnPointerDown(const PointerEvent& e) {
  if (IsInteractable()) FromPointer(e.position);
}

void Scrollbar::OnDrag(const PointerEvent& e) {
  if (IsInteractable()) FromPointer(e.position);
}

}  // namespace engine
