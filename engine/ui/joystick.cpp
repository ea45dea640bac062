/*
 * Turns a held pointer or a scripted deflection into one stick direction. The first pointer down
 * owns the stick until its release or until disabling; its moves go through Follow and Shape into
 * pointer_. script_ is kept apart, so it applies again once the pointer lets go.
 */
#include "engine/ui/joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Vec2 Joystick::Shape(Vec2 d) const {
  if (!std::isfinite(d.x) || !std::isfinite(d.y)) return Vec2(0);
  float len = std::sqrt(d.x * d.x + d.y * d.y);
  if (len > 1) d /= len, len = 1;
  // (3, 4) has length 5 and arrives here as (0.6, 0.8) with length 1.
  if (len < deadZone || len == 0) return Vec2(0);
  return {Clamp(d.x, -1, 1), Clamp(d.y, -1, 1)};
}

Vec2 Joystick::direction() const { return held() ? pointer_ : script_; }

float Joystick::effectiveRadius() const {
  if (radius > 0) return radius;
  Vec2 s = ComputeUiLayout(gameObject()).canvasRect().size();
  float r = 0.5f * std::min(s.x, s.y);
  // Never 0, since Follow divides by it.
  return r > 0 ? r : 1;
}

Vec2 Joystick::handleOffset() const {
  Vec2 d = direction();
  return Vec2(d.x, -d.y) * effectiveRadius();
}

void Joystick::SetDeflection(Vec2 d) { script_ = Shape(d); }

void Joystick::Follow(const PointerEvent& e) {
  // The pointer is in pixels, so centre and radius are scaled too. With f = 2 and radius 50, a
  // pointer 60 px right of and 80 px above the centre gives (0.6, 0.8).
  UiLayout l = ComputeUiLayout(gameObject());
  float f = l.canvas ? l.canvas->scaleFactor() : 1.0f;
  Vec2 centre = l.canvasRect().center() * f;
  float r = effectiveRadius() * f;
  Vec2 d = (e.position - centre) / r;
  pointer_ = Shape(Vec2(d.x, -d.y));
}

void Joystick::OnPointerDown(const PointerEvent& e) {
  if (pointerId_) return;  // a second finger does not take over the stick
  pointerId_ = e.pointerId;
  Follow(e);
}

void Joystick::OnDrag(const PointerEvent& e) {
  if (pointerId_ && *pointerId_ == e.pointerId) Follow(e);
}

void Joystick::OnPointerUp(const PointerEvent& e) {
  if (!pointerId_ || *pointerId_ != e.pointerId) return;
  pointerId_.reset();
  pointer_ = Vec2(0);
}

void Joystick::OnDisable() {
  pointerId_.reset();
  pointer_ = Vec2(0);
}

}  // namespace engine
