/*
 * Draws a bullet's line and fades it out: Calculate starts a coroutine that places the vertices,
 * while Update separately moves the colour and schedules the removal.
 */
#include "game/character/trail_instance.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/visual/line_renderer.h"

namespace game {

using engine::Vec3;

void TrailInstance::Awake() {
  if (!lr) lr = gameObject()->GetComponent<engine::LineRenderer>();
  ApplyColor();
}

void TrailInstance::Calculate(float /*distance*/, const Vec3& start, const Vec3& end) {
  StartCoroutine(SetSegments(2, start, end));
}

// The ends are taken by value because the coroutine outlives the call, and references could dangle
// after the first wait.
engine::Routine TrailInstance::SetSegments(int vc, Vec3 start, Vec3 end) {
  for (int i = 0; i < vc; ++i) {
    engine::LineRenderer* line = lr.Get();
    if (!line) co_return;
    line->positions.resize(static_cast<size_t>(i) + 1);
    // The first vertex is exactly the start and the last exactly the end, whatever vc is.
    float f = vc > 1 ? static_cast<float>(i) / static_cast<float>(vc - 1) : 1.0f;
    line->positions[static_cast<size_t>(i)] = i == vc - 1 ? end : (i == 0 ? start : start + (end - start) * f);
    co_await engine::WaitForSeconds(0.001f);
  }
}

void TrailInstance::ApplyColor() {
  if (engine::LineRenderer* line = lr.Get()) {
    line->startColor = currentColor;
    line->endColor = currentColor;
  }
}

void TrailInstance::Update() {
  // Clamped so that a long frame lands on the end colour instead of passing it. At 60 frames a
  // second t is 0.25, so alpha goes 1, 0.75, 0.56, 0.42.
  float t = engine::Clamp01(15.0f * world().time().deltaTime);
  currentColor = currentColor + (colorOnEnd - currentColor) * t;
  ApplyColor();
  // The object lives on for 1.5 s, so the flag keeps later frames from scheduling the removal
  // again.
  if (!removalScheduled_ && engine::RoundToInt(currentColor.a) == 0) {
    removalScheduled_ = true;
    world().Destroy(gameObject(), 1.5f);
  }
}

}  // namespace game
