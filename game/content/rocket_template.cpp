/*
 * Builds the launcher's rocket as a small object tree and registers the builder under
 * "PrefWeapons/Rocket". The root carries the sound source and the Projectile behaviour; the body,
 * smoke trail and explosion hang below it as children. The builder only sets looks and links,
 * handing Projectile a pointer to each child, so flight and the moment of the burst are left to
 * that behaviour.
 */
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/audio/audio_source.h"
#include "game/character/projectile.h"
#include "engine/visual/particle_effect.h"
#include "engine/visual/shape_visual.h"
#include "game/content/weapon_templates.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Vec3;
using engine::Vec4;

// The rocket flies along its +z. Its parts keep the names the rocket's behaviour looks for:
// "rocket_mesh" (the body), "Explosion" (burst effect, a child until it goes off) and "trail".
GameObject* BuildRocket(engine::World& w) {
  GameObject* root = w.CreateObject("Rocket");
  GameObject* mesh = w.CreateObject("rocket_mesh", root);
  auto* body = mesh->AddComponent<engine::ShapeVisual>(engine::Shape::Capsule, Vec3(0.1f, 0.45f, 0.1f),
                                                      Vec4(0.35f, 0.4f, 0.25f, 1));
  // The capsule's long side is its y size, 0.45; the quarter turn about x lays it along z, the
  // flight direction.
  body->rotation = engine::Euler(90, 0, 0);

  GameObject* trail = w.CreateObject("trail", root);
  trail->transform().SetLocalPosition(Vec3(0, 0, -0.25f));
  trail->transform().SetLocalRotation(engine::Euler(0, 180, 0));  // smoke leaves backwards
  auto* smoke = trail->AddComponent<engine::ParticleEffect>();
  smoke->loop = true;
  // 60 puffs a second, each living 0.6 s, keep about 36 in the air. With burst at 0 the trail
  // starts evenly instead of with a clump.
  smoke->rate = 60;
  smoke->burst = 0;
  smoke->lifetime = 0.6f;
  smoke->speed = 1;
  smoke->spread = 15;
  smoke->startSize = 0.12f;
  smoke->endSize = 0.4f;
  smoke->startColor = Vec4(0.8f, 0.8f, 0.8f, 0.7f);
  smoke->endColor = Vec4(0.5f, 0.5f, 0.5f, 0);
  smoke->gravity = -0.05f;
  smoke->seed = 41;

  GameObject* explosion = w.CreateObject("Explosion", root);
  // Inactive from the start, so the burst does not show while the rocket flies.
  explosion->SetActive(false);
  auto* fire = explosion->AddComponent<engine::ParticleEffect>();
  fire->burst = 120;
  fire->lifetime = 0.8f;
  fire->speed = 7;
  fire->spread = 180;
  fire->startSize = 0.4f;
  fire->endSize = 0.1f;
  fire->gravity = 0.3f;
  fire->drag = 1.5f;
  fire->seed = 42;

  root->AddComponent<engine::AudioSource>();
  auto* projectile = root->AddComponent<Projectile>();
  projectile->rocket_mesh = mesh;
  projectile->trail = trail;
  projectile->Explosion = explosion;
  // Only the path is stored here; RegisterPersonAssets registers the clip under the same text, so
  // the two must change together.
  projectile->clip_explode = "Sound/Weapons/Explosion";
  return root;
}

}  // namespace

void RegisterRocketTemplate(engine::World& world) {
  world.resources().RegisterTemplate("PrefWeapons/Rocket", BuildRocket);
}

}  // namespace game
