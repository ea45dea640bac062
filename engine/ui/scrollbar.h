#pragma once
// Scrollbar: value 0..1 (the position) and size 0..1 (the visible share, the handle's length),
// dragged along its rectangle. direction BottomToTop (the default for vertical bars) puts value
// 1 at the top. onValueChanged runs when the value changes, except for SetValueWithoutNotify.
#include "engine/ui/pointer.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Scrollbar : public Selectable, public PointerDownHandler, public DragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Direction direction = Direction::BottomToTop;
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  float size() const { return size_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetSize(float s);

  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  bool UseDragThreshold() const override { return false; }

 private:
  void FromPointer(Vec2 p);
  float value_ = 0, size_ = 0.2f;
};

}  // namespace engine
