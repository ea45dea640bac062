#pragma once
// Slider: a value between minValue and maxValue, set by dragging along the slider's rectangle or
// from code. The value is always clamped to the range and, with wholeNumbers, rounded (halves to
// even). onValueChanged runs when the stored value actually changes (SetValue, pointer, range
// change), never for SetValueWithoutNotify. A renderer reads normalizedValue() and direction.
#include "engine/ui/pointer.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Slider : public Selectable, public PointerDownHandler, public DragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Direction direction = Direction::LeftToRight;
  UiEvent<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  float value() const { return value_; }
  float normalizedValue() const;

  void SetRange(float min, float max);  // re-clamps the value (and notifies if it moved)
  void SetWholeNumbers(bool whole);     // re-rounds the value
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetNormalizedValue(float t);

  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  bool UseDragThreshold() const override { return false; }

 private:
  float Constrain(float v) const;
  void Set(float v, bool notify);
  void SetFromPointer(Vec2 screen);

  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
};

}  // namespace engine
