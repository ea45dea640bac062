#pragma once
// Frontend: what the frame loop needs from a window. The desktop window (render/) implements it;
// the headless game runs with none. The engine never includes the window's code: the program
// hands a Frontend to the App.
#include <string>

namespace engine {

class World;

class Frontend {
 public:
  virtual ~Frontend() = default;
  // Reads window, mouse, touch and key events into world.input(); false when the window closed.
  virtual bool PollEvents(World& world) = 0;
  // Draws the world's active camera view and UI, then presents the frame.
  virtual void Render(World& world) = 0;
  // Writes the last presented frame as a PNG; false (and a log line) on failure.
  virtual bool Screenshot(const std::string& pngPath) = 0;
};

}  // namespace engine
