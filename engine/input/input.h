#pragma once
// Input: keys, the pointer and touches as a snapshot that holds for one frame. The window or an
// automation script writes it before the frame (BeginFrame, then Press/Release/Move...); game code
// only reads it. Keys are named by text ("W", "Space", "LeftArrow", "Mouse0") so bindings can live
// in the settings file.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

struct Touch {
  int id = 0;
  glm::vec2 position{0};
  enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class Input {
 public:
  // --- read by the game ---
  bool GetKey(std::string_view key) const;      // held
  bool GetKeyDown(std::string_view key) const;  // went down this frame
  bool GetKeyUp(std::string_view key) const;    // went up this frame
  glm::vec2 pointerPosition() const { return pointer_; }  // screen pixels, y down, origin top left
  glm::vec2 pointerDelta() const { return pointerDelta_; }
  bool pointerHeld() const { return GetKey("Mouse0"); }
  const std::vector<Touch>& touches() const { return touches_; }
  glm::vec2 screenSize() const { return screen_; }
  bool cursorLocked() const { return cursorLocked_; }

  // --- written by the window or the script ---
  void BeginFrame();  // clears the per-frame edges; held keys stay held
  void Press(std::string_view key);
  void Release(std::string_view key);
  void MovePointer(glm::vec2 position);
  void AddPointerDelta(glm::vec2 delta) { pointerDelta_ += delta; }
  void SetTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
  void SetScreenSize(glm::vec2 size) { screen_ = size; }
  void SetCursorLocked(bool locked) { cursorLocked_ = locked; }

 private:
  std::unordered_set<std::string> held_, down_, up_;
  glm::vec2 pointer_{0}, pointerDelta_{0};
  glm::vec2 screen_{1280, 720};
  std::vector<Touch> touches_;
  bool cursorLocked_ = false;
};

}  // namespace engine
