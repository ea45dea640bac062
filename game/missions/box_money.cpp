/*
 * Reacts to the local player's touch by paying money or reporting to the mission, then retires the
 * pick-up. The two task flags choose the branch in both Update and OnTriggerEnter, and TaskBox
 * wins if both are set. collected_ closes the pick-up after the first accepted contact, so a body
 * with several colliders counts once. A world box also saves a key that Start reads back, so its
 * flags and IdBox must be set before Start runs.
 */
#include "game/missions/box_money.h"

#include <map>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigid_body.h"
#include "engine/visual/shape_visual.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/missions/mission_rules.h"
#include "game/missions/tasks_player.h"

namespace game {

namespace layer = engine::physics::layer;

void boxMoney::Start() {
  if (worldBox() && PlayerPrefs::Of(world()).GetInt(KeyBoxMoney(IdBox)) == 1) SetCollectedLook();
}

void boxMoney::Update() {
  if (TaskBox) {
    transform().Rotate(engine::Vec3(0, 0, 1));
  } else if (TaskToPoint) {
    transform().Rotate(engine::Vec3(0, 1, 0));
  }
}

bool boxMoney::Collects(const engine::Collider* other) {
  if (!other) return false;
  auto qualifies = [](const engine::GameObject* o) {
    if (!o) return false;
    const bool tag = o->CompareTag("Vehicle") || o->CompareTag("Player");
    const bool onLayer = o->layer() == layer::Vehicle || o->layer() == layer::LocalPlayer;
    // Tag and layer must match on the same object, so a "Player" tag on any layer other than these
    // two collects nothing.
    return tag && onLayer;
  };
  if (qualifies(other->gameObject())) return true;
  const engine::RigidBody* rb = other->attachedRigidbody();
  return rb && qualifies(rb->gameObject());
}

void boxMoney::OnTriggerEnter(engine::Collider* other) {
  if (collected_ || !Collects(other)) return;
  if (TaskBox) {
    collected_ = true;
    if (TasksPlayer* t = TasksPlayer::Of(world())) t->RegisterBoxTaskBox();
    world().Destroy(gameObject());
  } else if (TaskToPoint) {
    collected_ = true;
    if (TasksPlayer* t = TasksPlayer::Of(world())) t->RegisterGetToPoint();
    world().Destroy(gameObject());
  } else {
    missions::AddPlayerMoney(world(), AddMoney);
    PlayerPrefs::Of(world()).SetInt(KeyBoxMoney(IdBox), 1);
    SetCollectedLook();
    engine::log::Info("money box " + std::to_string(IdBox) + " collected: +" + std::to_string(AddMoney));
  }
}

void boxMoney::SetCollectedLook() {
  // The object itself stays alive, so the flag is needed besides the disabled colliders to refuse
  // a contact still to be delivered.
  collected_ = true;
  for (auto* c : gameObject()->GetComponents<engine::Collider>()) c->SetEnabled(false);
  for (auto* v : gameObject()->GetComponentsInChildren<engine::ShapeVisual>(true)) v->SetEnabled(false);
}

std::vector<boxMoney*> DuplicateBoxIds(const std::vector<boxMoney*>& boxes) {
  std::vector<boxMoney*> out;
  std::map<int32_t, boxMoney*> seen;
  for (boxMoney* b : boxes) {
    if (!b || !b->worldBox()) continue;
    // emplace keeps the first box of an id, so input order decides: for ids 4, 7, 4 only the third
    // box is returned.
    auto [it, fresh] = seen.emplace(b->IdBox, b);
    if (fresh) continue;
    engine::log::Error("money boxes \"" + it->second->gameObject()->name() + "\" and \"" + b->gameObject()->name() +
                       "\" share IdBox " + std::to_string(b->IdBox) + " (one saved key): the second is left out");
    out.push_back(b);
  }
  return out;
}

}  // namespace game
