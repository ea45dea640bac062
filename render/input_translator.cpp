#include "render/input_translator.h"

#include <SDL.h>

#include <utility>

#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_query.h"
#include "render/key_names.h"

namespace render {

void InputTranslator::BeginFrame(engine::Input& in, const WindowSizes& sizes) {
  sizes_ = sizes;
  in.SetScreenSize({float(sizes.drawableWidth), float(sizes.drawableHeight)});
  ApplyCursorLock(in);
}

void InputTranslator::Handle(const SDL_Event& e, engine::Input& in) {
  const float sx = sizes_.windowWidth > 0 ? float(sizes_.drawableWidth) / float(sizes_.windowWidth) : 1;
  const float sy = sizes_.windowHeight > 0 ? float(sizes_.drawableHeight) / float(sizes_.windowHeight) : 1;
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll(in);
      break;
    case SDL_KEYDOWN:
      if (!e.key.repeat) {
        std::string k = KeyNameForScancode(e.key.keysym.scancode);
        if (!k.empty()) in.Press(k);
      }
      break;
    case SDL_KEYUP: {
      std::string k = KeyNameForScancode(e.key.keysym.scancode);
      if (!k.empty()) in.Release(k);
      break;
    }
    case SDL_TEXTINPUT: typed_ += e.text.text; break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touches are reported as touches
      if (locked_) in.AddPointerDelta({float(e.motion.xrel) * sx, float(e.motion.yrel) * sy});
      else in.MovePointer({float(e.motion.x) * sx, float(e.motion.y) * sy});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      if (!locked_) in.MovePointer({float(e.button.x) * sx, float(e.button.y) * sy});
      std::string k = KeyNameForMouseButton(e.button.button);
      if (k.empty()) break;
      if (e.type == SDL_MOUSEBUTTONDOWN) in.Press(k); else in.Release(k);
      break;
    }
    case SDL_MOUSEWHEEL: wheel_ += float(e.wheel.y); break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: Touch(e); break;
    default: break;
  }
}

void InputTranslator::EndFrame(engine::World& world) {
  engine::Input& in = world.input();
  in.SetTouches(touches_);
  // Next frame: ended touches are gone, the others are still unless they move again.
  std::vector<engine::Touch> next;
  for (auto t : touches_) {
    if (t.phase == engine::Touch::Phase::Ended) continue;
    t.phase = engine::Touch::Phase::Stationary;
    next.push_back(t);
  }
  touches_ = std::move(next);
  DeliverTextAndWheel(world);
}

// Typed characters go to the focused input field; the wheel scrolls the area under the pointer.
void InputTranslator::DeliverTextAndWheel(engine::World& world) {
  if (!typed_.empty()) {
    if (auto* es = world.GetSystem<engine::EventSystem>()) es->TypeText(typed_);
    typed_.clear();
  }
  if (wheel_ != 0) {
    if (engine::Graphic* g = engine::Raycast(world, world.input().pointerPosition())) {
      if (auto* sr = g->gameObject()->GetComponentInParent<engine::ScrollRect>()) sr->ScrollBy({0, wheel_ * 40});
    }
    wheel_ = 0;
  }
}

// While locked, the pointer is parked off screen: the mouse button then means the game's action
// (punch) and never presses whatever UI happened to lie under the frozen cursor. Parking moves
// the pointer without reporting a movement, so the camera does not jump.
void InputTranslator::ApplyCursorLock(engine::Input& in) {
  bool locked = in.cursorLocked();
  if (locked == locked_) return;
  locked_ = locked;
  SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
  SDL_ShowCursor(locked ? SDL_DISABLE : SDL_ENABLE);
  engine::Vec2 before = in.pointerPosition(), to = before;
  if (locked) {
    to = {-1, -1};
  } else {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    const WindowSizes& s = sizes_;
    float sx = s.windowWidth > 0 ? float(s.drawableWidth) / float(s.windowWidth) : 1;
    float sy = s.windowHeight > 0 ? float(s.drawableHeight) / float(s.windowHeight) : 1;
    to = {float(x) * sx, float(y) * sy};
  }
  in.MovePointer(to);
  in.AddPointerDelta(before - to);
}

// Losing focus drops every held key, so a key released in another window never sticks.
void InputTranslator::ReleaseAll(engine::Input& in) {
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    std::string k = KeyNameForScancode(sc);
    if (!k.empty() && in.GetKey(k)) in.Release(k);
  }
  for (const char* m : {"Mouse0", "Mouse1", "Mouse2"}) {
    if (in.GetKey(m)) in.Release(m);
  }
}

void InputTranslator::Touch(const SDL_Event& e) {
  int id = int(e.tfinger.fingerId & 0x7fffffff);
  engine::Vec2 p(e.tfinger.x * float(sizes_.drawableWidth), e.tfinger.y * float(sizes_.drawableHeight));
  for (auto& t : touches_) {
    if (t.id != id) continue;
    t.position = p;
    t.phase = e.type == SDL_FINGERUP ? engine::Touch::Phase::Ended : engine::Touch::Phase::Moved;
    return;
  }
  if (e.type == SDL_FINGERUP) return;
  touches_.push_back({id, p, engine::Touch::Phase::Began});
}

}  // namespace render
