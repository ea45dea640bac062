#pragma once
// Dropdown: a choice among options. value() is the chosen index, always within the options (0
// when there are none); SetValue clamps and runs onValueChanged when the index changes, and
// captionText (if set) shows the chosen option's text.
//
// A click opens the list (expanded()); the renderer draws the options below the control, one per
// OptionScreenRect(i) (itemHeight reference units each, 0 = the control's own height). While a
// list is open the event system gives it the next press: on an option it chooses that option,
// anywhere else it just closes the list; either way the press goes no further.
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Text;
class World;

class Dropdown : public Selectable, public PointerClickHandler {
 public:
  struct Option {
    std::string text;
    Sprite image;
  };

  std::vector<Option> options;
  Ref<Text> captionText;
  float itemHeight = 0;
  UiEvent<int> onValueChanged;

  int value() const { return value_; }
  void SetValue(int index);
  void SetValueWithoutNotify(int index);
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  void RefreshShownValue();

  bool expanded() const { return expanded_; }
  void Show();
  void Hide();
  Rect OptionScreenRect(int index) const;
  // The drop-downs of a world whose list is open (the event system asks before every press).
  static std::vector<Dropdown*> OpenLists(const World& world);
  // -1 when the point is on no option of the open list.
  int OptionAt(Vec2 screenPoint) const;

  void OnPointerClick(const PointerEvent& e) override;
  void OnDisable() override { Hide(); }
  ~Dropdown() override;

 private:
  void Set(int index, bool notify);
  int value_ = 0;
  bool expanded_ = false;
};

}  // namespace engine
