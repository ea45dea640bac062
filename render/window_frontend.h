#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context, drawing the world's active camera view
// (engine/visual) and its UI model (engine/ui), reading mouse, touch and keys into engine::Input,
// and playing sounds where an audio device exists.
//
// Frames are drawn into an offscreen framebuffer and then copied to the window, so a screenshot is
// exactly the last drawn frame (UI included) and a hidden window (tests) draws the same pixels.
// PollEvents does not begin the input frame (the App calls Input::BeginFrame first); it adds what
// happened since the last call: keys by position under engine names (key_names.h), the pointer in
// drawable pixels, touches with their phases, typed text to the focused input field, the wheel to
// the scroll area under the pointer. The cursor is locked (relative mouse, hidden) while the game
// sets input.cursorLocked(). The window also installs engine::DesktopControls in the world.
// Not thread-safe: main thread only, like the world.
#include <memory>
#include <string>

#include "engine/app/frontend.h"
#include "engine/visual/key_bindings.h"

namespace render {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  std::string title = "Open City";
  bool vsync = true;
  bool hidden = false;      // no visible window (tests, screenshots)
  bool sound = true;        // open an audio device if there is one
  bool resizable = true;
  // Multisample anti-aliasing of the 3D view: samples per pixel (0 or 1 off), clamped to what the
  // GL driver offers; where it offers none, or the multisampled target cannot be made, the view is
  // drawn without (and a log line says so). kAutoAntiAliasing: 4 on a GPU, off on a software
  // rasteriser (Mesa's llvmpipe draws a multisampled frame at about twice the cost).
  static constexpr int kAutoAntiAliasing = -1;
  int antiAliasingSamples = kAutoAntiAliasing;
  // Post-process edge smoothing of the 3D view (one full-screen pass, edge_smoothing.h) where no
  // multisampling is used: far cheaper than multisampling on a software rasteriser, softer on
  // long staircase edges.
  bool edgeSmoothing = false;
  // Edge anti-aliasing by fringes (scene_renderer.h): the boxes' and quads' edges drawn once more
  // as fading strips a pixel wide, at a cost in proportion to the edges on screen. kAutoEdges: on
  // where the view is not multisampled although antiAliasing was left to its default (a software
  // rasteriser, or a driver without multisampling); 0 off; 1 on wherever the view is not multisampled.
  static constexpr int kAutoEdges = -1;
  int edgeAntiAliasing = kAutoEdges;
  // Install engine::DesktopControls in the worlds it shows: keys and mouse drive the on-screen
  // sticks and buttons, with these keys (fill them from the settings: keys.ApplySettings(s)).
  bool desktopControls = true;
  engine::KeyBindings keys;
};

// Timings of the last Render, for tools that measure.
struct RenderTimings {
  double gatherMs = 0, sceneMs = 0, uiMs = 0, totalMs = 0;  // CPU side, the GPU finished
  size_t instances = 0, drawCalls = 0, shadowCasters = 0;
};

class WindowFrontend : public engine::Frontend {
 public:
  ~WindowFrontend() override = default;
  // Waits for the GPU at the end of each Render so timings include the drawing itself.
  virtual void SetMeasure(bool on) = 0;
  virtual RenderTimings lastTimings() const = 0;
  virtual int drawableWidth() const = 0;
  virtual int drawableHeight() const = 0;
  // Anti-aliasing samples the 3D view is drawn with now (0: none).
  virtual int antiAliasingSamples() const = 0;
  // Whether the 3D view gets the post-process edge smoothing now.
  virtual bool edgeSmoothing() const = 0;
  // Whether the 3D view's box and quad edges get anti-aliasing fringes now.
  virtual bool edgeAntiAliasing() const = 0;
};

// nullptr (and a log line) when there is no display or no OpenGL 3.3 core context.
std::unique_ptr<WindowFrontend> CreateWindowFrontend(const WindowOptions& options);

// Whether a window can be opened at all (a display is reachable); cheap, opens nothing visible.
bool DisplayAvailable();

}  // namespace render
