/*
 * Keeps a target's health and drops the target when it runs out. ApplyDamage only changes the
 * number; Update later compares it with DummyHPTemp_, so several hits between two updates are
 * handled as one change. reported_ marks the first fall to zero, which keeps the mission from
 * counting a target twice.
 */
#include "game/missions/dummy.h"

#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/image.h"
#include "game/missions/tasks_player.h"

namespace game {

void Dummy::ApplyDamage(int32_t damage) {
  // Saturate: a huge hit must not wrap the health round to a large positive value.
  const int64_t hp = int64_t(DummyHP) - damage;
  // Negative damage raises the health, so the upper end needs a clamp too.
  DummyHP = hp < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
            : hp > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                       : int32_t(hp);
}

bool Dummy::OnMessage(std::string_view name, const engine::MessageArg& arg) {
  if (name != "ApplyDamage") return false;
  ApplyDamage(engine::MessageInt(arg));
  return true;
}

void Dummy::Update() {
  if (DummyHP == DummyHPTemp_) return;
  // The first nonzero health seen here becomes the full bar: with 100 captured, 75 left fills
  // 0.75. A hit before the first Update would lower that base.
  if (DummyHPStart_ == 0 && DummyHP != 0) DummyHPStart_ = DummyHP;
  if (DummyHP <= 0 && reported_) {
    DummyHP = 0;  // hits on a falling target change nothing and report nothing again
  } else if (DummyHP <= 0) {
    DummyHP = 0;
    if (engine::Image* fill = DummyHPFill.Get()) {
      engine::Transform* parent = fill->transform().parent();
      engine::Transform* bar = parent ? parent->parent() : nullptr;
      if (bar) bar->gameObject()->SetActive(false);
    }
    if (engine::GameObject* body = Body.Get()) {
      if (auto* hinge = body->GetComponent<engine::HingeJoint>()) world().Destroy(hinge);
      if (auto* rb = body->GetComponent<engine::RigidBody>()) {
        rb->SetUseGravity(true);
        // A sleeping body is not simulated, so it would hang on without this.
        rb->WakeUp();
      }
    }
    reported_ = true;
    if (TasksPlayer* tasks = TasksPlayer::Of(world())) tasks->RegisterDestTarget();
    world().Destroy(gameObject(), kRemoveAfter);
  }
  if (engine::Image* fill = DummyHPFill.Get()) {
    fill->SetFillAmount(DummyHPStart_ != 0 ? float(DummyHP) / float(DummyHPStart_) : 0.0f);
  }
  DummyHPTemp_ = DummyHP;
}

}  // namespace game
