#pragma once
// Joystick: the on-screen virtual stick. direction() is the deflection in [-1, 1] on each axis,
// x to the right and y UP (screen up = forward), inside the unit circle; inputDirection() is the
// same as the 3D vector (x, 0, y) that movement and camera code read.
//
// A pointer pressed on the stick's rectangle deflects it by (pointer - centre) / radius, with the
// length clamped to 1 and lengths below deadZone read as 0; the centre is the rectangle's centre
// and radius is in reference units (0: half the smaller side). Releasing the pointer brings it
// back to exactly 0. SetDeflection (keyboard, automation) sets a deflection that is kept until
// changed; a pointer on the stick overrides it while held. handleOffset() tells the renderer where
// to draw the knob, in reference units from the centre (y down).
#include <optional>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/ui/pointer.h"

namespace engine {

class Joystick : public Component, public PointerDownHandler, public PointerUpHandler, public DragHandler {
 public:
  float radius = 0;
  float deadZone = 0;

  Vec2 direction() const;
  Vec3 inputDirection() const {
    Vec2 d = direction();
    return {d.x, 0, d.y};
  }
  float Horizontal() const { return direction().x; }
  float Vertical() const { return direction().y; }
  bool held() const { return pointerId_.has_value(); }
  Vec2 handleOffset() const;
  // Radius in reference units actually used.
  float effectiveRadius() const;

  void SetDeflection(Vec2 d);
  Vec2 scriptDeflection() const { return script_; }

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  bool UseDragThreshold() const override { return false; }
  void OnDisable() override;

 private:
  Vec2 Shape(Vec2 d) const;
  void Follow(const PointerEvent& e);

  std::optional<int> pointerId_;
  Vec2 pointer_{0};  // deflection from the held pointer
  Vec2 script_{0};
};

}  // namespace engine
