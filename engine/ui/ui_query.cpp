#include "engine/ui/ui_query.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

std::vector<Canvas*> RootCanvases(const World& world) {
  std::vector<Canvas*> out;
  for (Canvas* c : world.FindObjectsOfType<Canvas>()) {
    if (c->isRootCanvas()) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

namespace {
void Collect(const GameObject* o, std::vector<Graphic*>& out) {
  if (!o->activeInHierarchy() || o->destroyPending()) return;
  for (Graphic* g : o->GetComponents<Graphic>()) {
    if (g->enabled()) out.push_back(g);
  }
  for (Transform* c : o->transform().children()) Collect(c->gameObject(), out);
}
}  // namespace

std::vector<Graphic*> DrawList(const World& world) {
  std::vector<Graphic*> out;
  for (Canvas* c : RootCanvases(world)) Collect(c->gameObject(), out);
  return out;
}

Graphic* Raycast(const World& world, Vec2 p) {
  std::vector<Graphic*> list = DrawList(world);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if ((*it)->HitTest(p)) return *it;
  }
  return nullptr;
}

}  // namespace engine
