/*
 * Tears a wheel off in timed steps: DesrtoyWhells stops the physics wheel and starts the coroutine
 * that detaches, pushes and finally removes the object.
 */
#include "game/vehicles/destroy_wheel.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicle/wheel.h"

namespace game {

void DestroyWheel::Awake() {
  if (!myCollider) myCollider = gameObject()->GetComponent<engine::Collider>();
  if (myCollider) myCollider->SetEnabled(false);
}

void DestroyWheel::DesrtoyWhells() {
  if (torn_) return;
  // Set before the coroutine starts, so a second call during the 0.1 s wait can't start another.
  torn_ = true;
  if (auto* wheel = gameObject()->GetComponent<engine::Wheel>()) wheel->SetEnabled(false);
  StartCoroutine(TearOff());
}

engine::Routine DestroyWheel::TearOff() {
  co_await engine::WaitForSeconds(kSeparateAfter);
  transform().SetParent(nullptr, true);
  detached_ = true;
  // Comes on only after the wheel has left its parent.
  if (myCollider) myCollider->SetEnabled(true);
  auto* body = gameObject()->AddComponent<engine::RigidBody>();
  body->AddForce(transform().up() * kPush);
  co_await engine::WaitForSeconds(kRemoveAfter);
  world().Destroy(gameObject());
}

}  // namespace game
