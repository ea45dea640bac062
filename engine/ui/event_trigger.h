#pragma once
// EventTrigger: a list of pointer-event listeners on any UI object (a hold button built from an
// image: pointer down sets a flag, pointer up clears it). Like Button, an object hidden or
// disabled while held gets its pointer-up listeners run then.
#include "engine/ui/pointer.h"
#include "engine/core/component.h"
#include "engine/ui/ui_event.h"

namespace engine {

class EventTrigger : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
 public:
  enum class Type { PointerDown, PointerUp, PointerClick };

  UiEvent<const PointerEvent&> pointerDown;
  UiEvent<const PointerEvent&> pointerUp;
  UiEvent<const PointerEvent&> pointerClick;

  int AddListener(Type type, UiEvent<const PointerEvent&>::Listener fn);
  bool held() const { return held_ > 0; }

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerClick(const PointerEvent& e) override;
  void OnDisable() override;

 private:
  int held_ = 0;
};

}  // namespace engine
