/*
 * Turns hits into a cycle of falling and standing up. Both entry points end in ApplyDamage, which
 * hides the target at zero health and starts the Revive coroutine; the object itself is not
 * deactivated.
 */
#include "game/content/damage_dummy.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/visual/shape_visual.h"

namespace game {

void DamageDummy::ApplyDamage(int32_t damage) {
  if (health <= 0) return;  // already down: hits pass through until it stands up
  ++hitsTaken;
  damageTaken += damage;
  // Stops at 0: with 30 health left, a hit of 50 leaves 0, while damageTaken still grows by the
  // full 50.
  health = damage >= health ? 0 : health - damage;
  engine::log::Info("Target " + gameObject()->name() + " hit for " + std::to_string(damage) + ", health " +
                    std::to_string(health));
  if (health == 0) {
    SetStanding(false);
    StartCoroutine(Revive());
  }
}

bool DamageDummy::OnMessage(std::string_view name, const engine::MessageArg& arg) {
  if (name != "ApplyDamage") return false;
  ApplyDamage(engine::MessageInt(arg));
  return true;
}

engine::Routine DamageDummy::Revive() {
  co_await engine::WaitForSeconds(reviveSeconds);
  // The hit and damage totals are not reset here, so they run across falls.
  health = maxHealth;
  SetStanding(true);
}

void DamageDummy::SetStanding(bool standing) {
  for (auto* c : gameObject()->GetComponentsInChildren<engine::Collider>(true)) c->SetEnabled(standing);
  for (auto* v : gameObject()->GetComponentsInChildren<engine::ShapeVisual>(true)) v->SetEnabled(standing);
}

}  // namespace game
