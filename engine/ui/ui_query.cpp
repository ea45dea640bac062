/*
 * Flattens the active UI trees into one list in draw order and answers pointer hits from it.
 * RootCanvases sorts the canvases, and Walk descends each one depth first, handing layout, clip,
 * alpha and blocking down to the children. DrawList keeps the list's order, while Raycast reads it
 * backwards so that what is drawn last is hit first. The list is rebuilt on each call.
 */
#include "engine/ui/ui_query.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// What a component is to the UI walk. dynamic_cast on every component of every frame dominated
// the walk's time, so the answer is remembered per dynamic type (main thread only, like the
// scene itself).
enum class Role { Other, Canvas, Graphic, Group, Mask };

// `c` must not be null, since typeid reads the object's dynamic type. Callers static_cast on the
// strength of the role returned, so each role must stand for a successful dynamic_cast to its
// class.
Role RoleOf(Component* c) {
  static std::unordered_map<const std::type_info*, Role> cache;
  const std::type_info* type = &typeid(*c);
  auto it = cache.find(type);
  if (it != cache.end()) return it->second;
  Role r = dynamic_cast<Canvas*>(c)        ? Role::Canvas
           : dynamic_cast<Graphic*>(c)     ? Role::Graphic
           : dynamic_cast<CanvasGroup*>(c) ? Role::Group
           : dynamic_cast<RectMask*>(c)    ? Role::Mask
                                           : Role::Other;
  cache.emplace(type, r);
  return r;
}

}  // namespace

std::vector<Canvas*> RootCanvases(const World& world) {
  std::vector<Canvas*> out;
  for (const auto& o : world.AllObjects()) {
    if (o->destroyPending() || !o->activeInHierarchy()) continue;
    for (const auto& comp : o->components()) {
      if (RoleOf(comp.get()) != Role::Canvas) continue;
      auto* c = static_cast<Canvas*>(comp.get());
      if (c->enabled() && c->isRootCanvas()) out.push_back(c);
    }
  }
  // The stable sort keeps canvases with equal sortingOrder in the world's object order, so their
  // drawing order does not vary between calls.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

namespace {

struct Inherited {
  UiLayout layout;
  std::optional<Rect> clip;
  float alpha = 1;
  bool blocks = true;
  float scale = 1;  // screen pixels per reference unit
};

void Walk(const GameObject* o, const Inherited& parent, bool isRoot, std::vector<UiElement>& out) {
  if (!o->activeInHierarchy() || o->destroyPending()) return;
  // Working on a copy lets this object's groups and masks affect its children but not its
  // siblings.
  Inherited here = parent;
  // The root's layout already comes from CollectUi, so only descendants derive theirs from the
  // parent.
  if (!isRoot) here.layout = ChildUiLayout(parent.layout, o);
  Rect screen = here.layout.canvasRect().Scaled(here.scale);
  bool hasGraphic = false;
  // Groups and masks are gathered before any graphic is recorded, so component order does not
  // matter: CreateScrollRect adds its Image before the RectMask, yet the Image is clipped too.
  for (const auto& c : o->components()) {
    Component* comp = c.get();
    if (!comp->enabled()) continue;
    switch (RoleOf(comp)) {
      case Role::Group: {
        auto* g = static_cast<CanvasGroup*>(comp);
        // Alphas multiply down the tree: 0.5 inside 0.5 gives 0.25.
        here.alpha *= g->alpha;
        here.blocks = here.blocks && g->blocksRaycasts;
        break;
      }
      // Nested masks only narrow the clip; without an outer one, this object's rectangle becomes
      // the clip.
      case Role::Mask: here.clip = here.clip ? here.clip->Intersect(screen) : screen; break;
      case Role::Graphic: hasGraphic = true; break;
      default: break;
    }
  }
  if (hasGraphic) {
    for (const auto& c : o->components()) {
      if (!c->enabled() || RoleOf(c.get()) != Role::Graphic) continue;
      out.push_back({static_cast<Graphic*>(c.get()), here.layout.canvas, screen, here.clip, here.alpha, here.blocks});
    }
  }
  // Children come after the object's own graphics and are therefore drawn over them.
  for (Transform* child : o->transform().children()) Walk(child->gameObject(), here, false, out);
}

}  // namespace

std::vector<UiElement> CollectUi(const World& world) {
  std::vector<UiElement> out;
  for (Canvas* c : RootCanvases(world)) {
    Inherited root;
    root.layout = CanvasUiLayout(c);
    root.scale = c->scaleFactor();
    Walk(c->gameObject(), root, true, out);
  }
  return out;
}

std::vector<Graphic*> DrawList(const World& world) {
  std::vector<Graphic*> out;
  for (const UiElement& e : CollectUi(world)) out.push_back(e.graphic);
  return out;
}

Graphic* Raycast(const World& world, Vec2 p) {
  std::vector<UiElement> list = CollectUi(world);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const UiElement& e = *it;
    if (!e.graphic->raycastTarget || !e.blocksRaycasts) continue;
    if (e.canvas->renderMode != Canvas::RenderMode::ScreenSpaceOverlay) continue;
    if (!e.screenRect.Contains(p)) continue;
    // A row scrolled out of its mask may still contain the point in its own rectangle, so the clip
    // is tested separately.
    if (e.clip && !e.clip->Contains(p)) continue;
    return e.graphic;
  }
  return nullptr;
}

}  // namespace engine
