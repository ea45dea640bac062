/*
 * Flies a rocket until it hits something or its time runs out, then shows the burst and, on a hit,
 * applies a blast to what is nearby. Awake starts the lifetime routine, which runs alongside the
 * hit test in Update; the shared flag dest lets whichever ends the flight first stop the other. On
 * a hit the order is position, Destroy, Blast, since both calls work from the rocket's final
 * place.
 */
#include "game/character/projectile.h"

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "game/character/player_controller_links.h"

namespace game {

using engine::Vec3;

// Gives null when no shooter was set or the component is not a PlayerNet; Blast then sends no
// damage requests but still pushes bodies.
PlayerNet* Projectile::Shooter() const {
  engine::Component* c = _SyncPlayer.Get();
  return c ? dynamic_cast<PlayerNet*>(c) : nullptr;
}

void Projectile::Awake() {
  if (!my_audio) my_audio = gameObject()->GetComponent<engine::AudioSource>();
  // Read once, so the rocket needs its final rotation before Awake runs.
  dir = transform().forward();
  StartCoroutine(BurstAfterLifetime());
}

engine::Routine Projectile::BurstAfterLifetime() {
  co_await engine::WaitForSeconds(lifeTime);
  // A rocket that has just hit something still exists for a second, so without this test the burst
  // could play twice.
  if (!dest) Destroy();
}

void Projectile::Update() {
  if (dest) return;
  engine::Transform& t = transform();
  t.SetPosition(t.position() + t.forward() * (start_speed_rocket * world().time().fixedDeltaTime));
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(world(), t.position(), dir, hit, 1)) {
    t.SetPosition(hit.point);
    // The object can still be used by Blast afterwards, because Destroy only schedules its
    // removal.
    Destroy();
    Blast();
  }
}

void Projectile::Blast() {
  const float R = RadiusForce;
  const Vec3 P = transform().position();
  PlayerNet* shooter = Shooter();
  std::vector<engine::Ref<engine::RigidBody>> push;
  float m = 0;
  for (engine::Collider* c : engine::Physics::OverlapSphere(world(), P, R)) {
    engine::GameObject* o = c ? c->gameObject() : nullptr;
    if (!o) continue;
    // Whole units of distance inside the radius, times 20.
    int damage = static_cast<int>(R - engine::Distance(P, o->transform().position())) * 20;
    engine::RigidBody* own = c->attachedRigidbody();
    if (o->CompareTag("Vehicle")) {
      // A vehicle is named and pushed through its root, whichever of its colliders the sphere
      // touched.
      engine::GameObject* root = o->transform().root()->gameObject();
      if (own) {
        if (engine::RigidBody* body = root->GetComponent<engine::RigidBody>()) {
          m = body->mass() * 0.5f;
          push.emplace_back(body);
        }
      }
      if (shooter) shooter->CallCmdVehicleShot(root->name(), damage);
      continue;
    }
    if (o->CompareTag("Player") && shooter) shooter->CallCmdPlayerShot(o->name(), damage);
    if (own) {
      engine::RigidBody* onObject = o->GetComponent<engine::RigidBody>();
      m = (onObject ? onObject : own)->mass();
      push.emplace_back(own);
    }
  }
  // Each reference is resolved again before use, and one that no longer yields a body is skipped.
  for (auto& body : push) {
    if (engine::RigidBody* b = body.Get()) b->AddExplosionForce(m * explosionForce, P, R, m);
  }
}

void Projectile::Destroy() {
  dest = true;
  if (engine::GameObject* mesh = rocket_mesh.Get()) mesh->SetActive(false);
  if (engine::GameObject* smoke = trail.Get()) smoke->SetActive(false);
  if (engine::GameObject* boom = Explosion.Get()) {
    // The rocket goes after 1 s and the effect after 5, so the effect must be detached first.
    boom->transform().SetParent(nullptr, true);
    boom->SetActive(true);
    // Freed from the rocket, the effect would otherwise outlive it for good.
    world().Destroy(boom, 5);
  }
  lastSound_ = clip_explode;
  if (engine::AudioSource* audio = my_audio.Get()) {
    if (const auto* clip = world().resources().GetAsset<engine::AudioClipRef>(clip_explode)) audio->PlayOneShot(*clip);
  }
  world().Destroy(gameObject(), 1);
}

}  // namespace game
