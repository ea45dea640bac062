/*
 * Keeps a drop-down's index, caption and open state in step, and records the open lists of each
 * world so that a press can be offered to them first. Show and Hide change expanded_ and the
 * world's record together.
 */
#include "engine/ui/dropdown.h"

#include "engine/core/game_object.h"
#include "engine/core/service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

namespace {
// The open lists of one world; a handful at most.
struct OpenDropdowns : System {
  std::vector<Dropdown*> lists;
};

void Forget(Dropdown* d) {
  if (auto* open = d->world().GetSystem<OpenDropdowns>()) std::erase(open->lists, d);
}
}  // namespace

// The record holds raw pointers, so a dying control must leave it; if it is not listed, nothing is
// erased.
Dropdown::~Dropdown() { Forget(this); }

std::vector<Dropdown*> Dropdown::OpenLists(const World& world) {
  // The result is a copy, so a caller can Hide lists while looping over it.
  std::vector<Dropdown*> out;
  if (auto* open = world.GetSystem<OpenDropdowns>()) {
    for (Dropdown* d : open->lists) {
      if (d->expanded_) out.push_back(d);
    }
  }
  return out;
}

void Dropdown::Hide() {
  expanded_ = false;
  Forget(this);
}

void Dropdown::Set(int index, bool notify) {
  int n = static_cast<int>(options.size());
  // With three options 7 becomes 2 and -1 becomes 0. Without options the upper bound would be -1,
  // so 0 is used directly.
  int v = n == 0 ? 0 : ClampInt(index, 0, n - 1);
  bool changed = v != value_;
  // Value and caption are updated before the listeners run, so they see the new state.
  value_ = v;
  RefreshShownValue();
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Dropdown::SetValue(int index) { Set(index, true); }
void Dropdown::SetValueWithoutNotify(int index) { Set(index, false); }

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options.push_back({t, {}});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  Hide();
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  Text* t = captionText.Get();
  if (!t) return;
  // options is public and can shrink without value_ changing, hence the range check.
  t->text = (value_ >= 0 && value_ < static_cast<int>(options.size())) ? options[value_].text : std::string();
}

void Dropdown::Show() {
  if (!IsInteractable() || options.empty() || expanded_) return;
  expanded_ = true;
  ServiceOf<OpenDropdowns>(world()).lists.push_back(this);
}

Rect Dropdown::OptionScreenRect(int index) const {
  UiLayout l = ComputeUiLayout(gameObject());
  float f = l.canvas ? l.canvas->scaleFactor() : 1.0f;
  Rect own = l.canvasRect().Scaled(f);
  // An itemHeight of 30 at layout scale 1 and canvas factor 1.5 gives 45 pixels, so option 2
  // starts 90 pixels below the control.
  float h = itemHeight > 0 ? itemHeight * l.scale.y * f : own.height;
  return {own.x, own.y + own.height + h * static_cast<float>(index), own.width, h};
}

int Dropdown::OptionAt(Vec2 p) const {
  if (!expanded_) return -1;
  for (int i = 0; i < static_cast<int>(options.size()); ++i) {
    if (OptionScreenRect(i).Contains(p)) return i;
  }
  return -1;
}

void Dropdown::OnPointerClick(const PointerEvent&) {
  if (!IsInteractable()) return;
  if (expanded_) {
    Hide();
  } else {
    Show();
  }
}

}  // namespace engine
