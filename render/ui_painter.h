#pragma once
// UiPainter: draws the engine's UI model with Dear ImGui draw lists, in the model's draw order
// (engine::DrawList of ui_query.h). The model owns layout and interaction; this only paints:
//   Text    rich-text runs (colour, bold, size) laid out word by word in the element's rectangle,
//           wrapped and aligned as the element says
//   Image   its sprite's picture tinted by its colour when there is a file for it, else a
//           rectangle in its colour (rounded for sprites, a disc for round sprites and sticks);
//           cut by its fill (horizontal, vertical, radial) for Filled images
//   controls drawn over their own graphic: a slider's fill and handle, a joystick's knob, a
//           focused input field's caret, a scroll bar's handle, a pressed control's darker tint,
//           an open drop-down's list over everything
// World-space canvases (plates over heads) are projected through the 3D view and drawn flat.
// Name plates from engine/visual are drawn too. Needs an ImGui frame in progress.
#include "render/draw_list.h"

struct ImDrawList;
struct ImFont;

namespace engine {
class World;
}

namespace render {

struct UiFonts {
  ImFont* regular = nullptr;
  ImFont* bold = nullptr;
};

class SpriteTextures;

class UiPainter {
 public:
  // `sprites` (may be null) gives pictures for sprite names; sprites without one are drawn as
  // their shape in their colour, with their name.
  UiPainter(UiFonts fonts, SpriteTextures* sprites) : fonts_(fonts), sprites_(sprites) {}
  // Paints the world's UI over a viewport of the given pixel size, using the 3D view for plates
  // and world-space canvases.
  void Paint(const engine::World& world, const DrawList& scene, ImDrawList* dl, float width, float height);

 private:
  UiFonts fonts_;
  SpriteTextures* sprites_;
};

}  // namespace render
