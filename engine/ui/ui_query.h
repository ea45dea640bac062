#pragma once
// Questions about the whole UI of a world, shared by the renderer, the event system and dumps.
//   CollectUi     every drawn graphic in draw order with what it takes to draw or hit it, worked
//                 out in one walk down each canvas (cheaper than asking each graphic)
//   DrawList      every drawn graphic of every root canvas, in draw order (first = bottom)
//   Raycast       the topmost graphic that takes the pointer at a screen point
//   FindUiObject  an active object by name that carries a component of type T
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/ui/rect.h"

namespace engine {

class Canvas;
class Graphic;

struct UiElement {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;        // its root canvas
  Rect screenRect;                 // pixels (world-space canvases: reference units of the canvas)
  std::optional<Rect> clip;        // same units, from RectMask ancestors
  float groupAlpha = 1;            // canvas groups' alpha multiplied
  bool blocksRaycasts = true;      // canvas groups let the pointer hit it
};
std::vector<UiElement> CollectUi(const World& world);

// Root canvases in draw order: by sortingOrder, then creation order.
std::vector<Canvas*> RootCanvases(const World& world);
// Screen-space and world-space canvases alike; the renderer separates them by renderMode.
std::vector<Graphic*> DrawList(const World& world);
// Topmost screen-space graphic under the point, or nullptr.
Graphic* Raycast(const World& world, Vec2 screenPoint);

template <class T>
T* FindUiObject(const World& world, std::string_view name) {
  for (const auto& o : world.AllObjects()) {
    if (o->destroyPending() || !o->activeInHierarchy() || o->name() != name) continue;
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

}  // namespace engine
