/*
 * Keeps the held keys plus the changes of the current frame. BeginFrame must run before the
 * frame's events are fed in, or it wipes them.
 */
#include "engine/input/input.h"

namespace engine {

bool Input::GetKey(std::string_view key) const { return held_.count(std::string(key)) > 0; }
bool Input::GetKeyDown(std::string_view key) const { return down_.count(std::string(key)) > 0; }
bool Input::GetKeyUp(std::string_view key) const { return up_.count(std::string(key)) > 0; }

void Input::BeginFrame() {
  down_.clear();
  up_.clear();
  pointerDelta_ = glm::vec2(0);
}

void Input::Press(std::string_view key) {
  std::string k(key);
  // A repeated press of a held key inserts nothing, so it does not count as down again.
  if (held_.insert(k).second) down_.insert(k);
}

void Input::Release(std::string_view key) {
  std::string k(key);
  if (held_.erase(k) > 0) up_.insert(k);
}

void Input::MovePointer(glm::vec2 position) {
  pointerDelta_ += position - pointer_;
  pointer_ = position;
}

}  // namespace engine
