#pragma once
// InputField: an editable line of text (the player's name, the chat line).
//   text()            the content; SetText applies the limits and runs onValueChanged if it changed
//   characterLimit    most characters kept (UTF-8 code points, so a Russian name counts letters,
//                     not bytes); 0 = no limit; longer input is cut, never split inside a character
//   placeholder       the graphic shown (enabled) exactly while the text is empty
//   textComponent     the Text that shows the content (kept in sync; rich text off)
//   multiLine         false strips line breaks from what is typed or set
// Focus: a click on the field focuses it; a press elsewhere, Submit, or Deactivate ends the edit
// and runs onEndEdit(text) (automation's SetText runs it too, as typing and leaving would).
// Typing goes through the event system (EventSystem::TypeText and the Backspace / Return keys) to
// the focused field, or through InsertText / Backspace from code.
#include <string>
#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/pointer.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Text;
class Graphic;

class InputField : public Selectable, public PointerClickHandler {
 public:
  int characterLimit = 0;
  bool multiLine = false;
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  void SetText(std::string_view text);
  void SetTextWithoutNotify(std::string_view text);

  bool isFocused() const { return focused_; }
  void Activate();
  void Deactivate();  // ends the edit (onEndEdit) when focused
  void InsertText(std::string_view typed);
  void Backspace();
  void Submit() { Deactivate(); }

  void OnPointerClick(const PointerEvent& e) override;
  void Awake() override { Sync(); }
  void LateUpdate() override { Sync(); }
  void OnDisable() override;

 private:
  std::string Constrain(std::string_view s) const;
  void Assign(std::string_view s, bool notify);
  void Sync();

  std::string text_;
  bool focused_ = false;
};

// UTF-8 helpers (also used by the chat and name checks).
size_t Utf8Length(std::string_view s);
// The first `count` code points of s; never ends inside a sequence. Invalid bytes count as one.
std::string_view Utf8Prefix(std::string_view s, size_t count);

}  // namespace engine
