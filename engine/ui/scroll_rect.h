#pragma once
// ScrollRect: a scroll area (the server list, the chat lines). `content` is moved inside the
// viewport (the `viewport` RectTransform, or the ScrollRect's own object; give that object a
// RectMask so what lies outside is neither drawn nor hit).
//
// Dragging moves the content along the enabled axes; on release it keeps moving with its
// velocity (reference units per second, y down), slowed by decelerationRate per second, when
// inertia is on. With movementType Clamped the content never leaves the viewport: its top edge
// stays at or above the viewport's top, its bottom edge at or below the viewport's bottom (a
// content smaller than the viewport sits at the top); Unrestricted moves freely.
//
// Normalized positions are 0..1 per axis: horizontal 0 = left edge shown, vertical 1 = TOP shown
// and 0 = bottom (the scroll bar's value). An attached verticalScrollbar / horizontalScrollbar
// shows the position (value) and the visible share (size) and moves the content when dragged.
// Motion is integrated in LateUpdate, after the frame's Update changed the content.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_event.h"

namespace engine {

class RectTransform;
class Scrollbar;

class ScrollRect : public Component, public DragHandler {
 public:
  enum class MovementType { Clamped, Unrestricted };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  MovementType movementType = MovementType::Clamped;
  bool inertia = true;
  float decelerationRate = 0.135f;
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;
  UiEvent<Vec2> onValueChanged;

  Vec2 velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = Vec2(0); }
  bool dragging() const { return dragging_; }

  Vec2 normalizedPosition() const;
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetNormalizedPosition(Vec2 p);
  void SetHorizontalNormalizedPosition(float v);
  void SetVerticalNormalizedPosition(float v);
  // Moves the content by a delta in reference units (a wheel, arrow keys), then clamps.
  void ScrollBy(Vec2 delta);

  void OnInitializePotentialDrag(const PointerEvent&) override { velocity_ = Vec2(0); }
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;
  void LateUpdate() override;

 private:
  void Move(Vec2 delta);  // reference units of the canvas
  void Clamp();
  void SyncBars();
  float screenToUnits() const;

  Vec2 velocity_{0};
  bool dragging_ = false;
  Vec2 dragMoved_{0};
  float lastBarH_ = -1, lastBarV_ = -1;
  Vec2 lastNotified_{-1, -1};
};

}  // namespace engine
