/*
 * Works out how a graphic appears and whether the pointer hits it. Canvas, group alpha and clip
 * are found by walking up the ancestors on each call, so changes in the tree count at once and
 * nothing needs invalidating. Fades are likewise computed from game time when asked for.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Graphic::CrossFadeAlpha(float alpha, float duration) {
  // Read before the fields change, since fadeAlpha() depends on them; a fade that interrupts
  // another then continues without a jump.
  float now = fadeAlpha();
  fadeFrom_ = now;
  fadeTo_ = alpha;
  fadeStart_ = world().time().time;
  fadeLength_ = duration > 0 ? duration : 0;
}

float Graphic::fadeAlpha() const {
  if (fadeLength_ <= 0) return fadeTo_;
  double t = (world().time().time - fadeStart_) / fadeLength_;
  if (t >= 1) return fadeTo_;
  if (t <= 0) return fadeFrom_;
  // Fading from 1 to 0 over 2 seconds, after 0.5 seconds t is 0.25 and the result 0.75.
  return fadeFrom_ + (fadeTo_ - fadeFrom_) * static_cast<float>(t);
}

bool Graphic::fading() const {
  return fadeLength_ > 0 && world().time().time - fadeStart_ < fadeLength_;
}

Canvas* Graphic::canvas() const {
  Canvas* found = nullptr;
  for (Transform* t = &transform(); t; t = t->parent()) {
    // Each find replaces the one before, so the topmost canvas wins.
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) found = c;
  }
  return found;
}

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

bool Graphic::drawn() const {
  if (!isActiveAndEnabled()) return false;
  Canvas* c = canvas();
  return c && c->isActiveAndEnabled();
}

Color Graphic::drawColor() const {
  Color c = color;
  c.a *= fadeAlpha() * GroupAlpha(gameObject());
  return c;
}

Rect Graphic::screenRect() const { return ScreenRectOf(gameObject()); }
std::optional<Rect> Graphic::screenClip() const { return ScreenClipOf(gameObject()); }

bool Graphic::HitTest(Vec2 p) const {
  if (!raycastTarget || !drawn()) return false;
  // Not null here, because drawn() requires a canvas.
  Canvas* c = canvas();
  if (c->renderMode != Canvas::RenderMode::ScreenSpaceOverlay) return false;
  if (!GroupBlocksRaycasts(gameObject())) return false;
  if (!screenRect().Contains(p)) return false;
  if (auto clip = screenClip(); clip && !clip->Contains(p)) return false;
  return true;
}

// --- canvas groups and masks ---

namespace {
template <class Fn>
void ForEachGroup(const GameObject* o, Fn&& fn) {
  // The walk starts at the object itself. A null object visits nothing, leaving the callers'
  // neutral values, 1 or true.
  for (const Transform* t = o ? &o->transform() : nullptr; t; t = t->parent()) {
    for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (g->isActiveAndEnabled()) fn(*g);
    }
  }
}
}  // namespace

float GroupAlpha(const GameObject* o) {
  float a = 1;
  // A group at 0.5 inside another at 0.5 gives 0.25.
  ForEachGroup(o, [&](const CanvasGroup& g) { a *= g.alpha; });
  return a;
}
bool GroupInteractable(const GameObject* o) {
  bool v = true;
  ForEachGroup(o, [&](const CanvasGroup& g) { v = v && g.interactable; });
  return v;
}
bool GroupBlocksRaycasts(const GameObject* o) {
  bool v = true;
  ForEachGroup(o, [&](const CanvasGroup& g) { v = v && g.blocksRaycasts; });
  return v;
}

std::optional<Rect> ScreenClipOf(const GameObject* o) {
  // Stays empty when no mask applies, which means unclipped, unlike a rectangle of no area.
  std::optional<Rect> clip;
  for (const Transform* t = o ? &o->transform() : nullptr; t; t = t->parent()) {
    auto* m = t->gameObject()->GetComponent<RectMask>();
    if (!m || !m->enabled()) continue;
    Rect r = ScreenRectOf(t->gameObject());
    // The first mask sets the clip and those further up can only narrow it.
    clip = clip ? clip->Intersect(r) : r;
  }
  return clip;
}

}  // namespace engine
