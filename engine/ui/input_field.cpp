/*
 * Keeps an input field's text within its limits and tells listeners when it changes. SetText,
 * InsertText and Backspace meet in Assign, which constrains the text, stores it, refreshes the
 * shown graphics and then notifies if asked. Focus is a separate flag that editing does not check;
 * losing it reports the final text.
 */
#include "engine/ui/input_field.h"

#include "engine/ui/text.h"

namespace engine {

namespace {
// Length of the UTF-8 sequence starting at s[i]; 1 for an invalid or truncated one.
size_t SequenceLength(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
  if (i + n > s.size()) return 1;
  // The result is at least 1, so loops that advance by it end even on bad bytes.
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return 1;
  }
  return n;
}
}  // namespace

size_t Utf8Length(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); i += SequenceLength(s, i)) ++count;
  return count;
}

std::string_view Utf8Prefix(std::string_view s, size_t count) {
  size_t i = 0;
  while (i < s.size() && count > 0) {
    i += SequenceLength(s, i);
    --count;
  }
  return s.substr(0, i);
}

std::string InputField::Constrain(std::string_view s) const {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (!multiLine && (c == '\n' || c == '\r')) continue;
    out.push_back(c);
  }
  if (characterLimit > 0) out = std::string(Utf8Prefix(out, static_cast<size_t>(characterLimit)));
  return out;
}

void InputField::Assign(std::string_view s, bool notify) {
  std::string c = Constrain(s);
  // Compared after the limits, so typing into a full field does not notify.
  if (c == text_) {
    Sync();
    return;
  }
  text_ = std::move(c);
  Sync();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string_view s) { Assign(s, true); }
void InputField::SetTextWithoutNotify(std::string_view s) { Assign(s, false); }

void InputField::Sync() {
  if (Text* t = textComponent.Get()) {
    t->richText = false;
    t->text = text_;
  }
  if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::Activate() {
  if (IsInteractable()) focused_ = true;
}

void InputField::Deactivate() {
  if (!focused_) return;
  // Cleared before the call, so a handler that deactivates again does not repeat onEndEdit.
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::InsertText(std::string_view typed) {
  if (!IsInteractable()) return;
  Assign(text_ + std::string(typed), true);
}

void InputField::Backspace() {
  if (!IsInteractable() || text_.empty()) return;
  size_t n = Utf8Length(text_);
  // n is at least 1 here. The prefix views text_, but Constrain copies it before Assign replaces
  // text_.
  Assign(Utf8Prefix(text_, n - 1), true);
}

void InputField::OnPointerClick(const PointerEvent&) { Activate(); }

void InputField::OnDisable() { Deactivate(); }

}  // namespace engine
