#pragma once
// InputTranslator: turns the window's SDL events into the world's input snapshot (keys by their
// engine names, the pointer in drawable pixels, mouse look while the cursor is locked, touches
// with their phases), hands typed text to the focused input field and scrolls the area under the
// pointer with the wheel. The window calls BeginFrame, then Handle for each event of the frame,
// then EndFrame.
#include <string>
#include <vector>

#include "engine/input/input.h"

union SDL_Event;

namespace engine {
class World;
}

namespace render {

struct WindowSizes {
  int windowWidth = 0, windowHeight = 0;      // in screen points (mouse coordinates)
  int drawableWidth = 1, drawableHeight = 1;  // in pixels (the input's coordinates)
};

class InputTranslator {
 public:
  // The screen size and the cursor lock the game asked for.
  void BeginFrame(engine::Input& in, const WindowSizes& sizes);
  void Handle(const SDL_Event& e, engine::Input& in);
  // Touches, typed text and the wheel of this frame reach the input and the UI.
  void EndFrame(engine::World& world);

 private:
  void ApplyCursorLock(engine::Input& in);
  void ReleaseAll(engine::Input& in);
  void Touch(const SDL_Event& e);
  void DeliverTextAndWheel(engine::World& world);

  WindowSizes sizes_;
  bool locked_ = false;
  std::vector<engine::Touch> touches_;
  std::string typed_;
  float wheel_ = 0;
};

}  // namespace render
