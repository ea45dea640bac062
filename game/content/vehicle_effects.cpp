/*
 * Makes the particle effects, sounds and burnt material that the cars use. The explosion is a
 * registered template that plays by itself and carries its own removal timer, whereas the damage
 * smoke and the skid marks are built directly into a world and handed back to the caller, with
 * their smoke switched off. All the particle effects come from one helper that points them
 * upwards, and each has its own fixed seed.
 */
#include "game/content/vehicle_effects.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/visual/material.h"
#include "engine/visual/particle_effect.h"
#include "engine/visual/skid_marks.h"
#include "game/vehicles/dest_obj.h"

namespace game {

namespace {

using engine::GameObject;
using engine::ParticleEffect;
using engine::Vec3;
using engine::Vec4;

// Seconds the explosion object lives: the fireball, then the smoke rising from it.
constexpr float kExplosionLife = 6;

// The caller fills in the numbers on the returned effect. Moving the effect later is fine, but
// replacing its local rotation would lose the upward direction.
ParticleEffect* Effect(engine::World& w, GameObject* parent, const char* name) {
  GameObject* o = w.CreateObject(name, parent);
  o->transform().SetLocalRotation(engine::Euler(-90, 0, 0));  // +z up: effects rise
  return o->AddComponent<ParticleEffect>();
}

// A fireball of hot orange sparks, a flash of bright debris and a column of dark smoke.
GameObject* BuildExplosion(engine::World& w) {
  GameObject* root = w.CreateObject("Explosion");
  ParticleEffect* fire = Effect(w, root, "Fire");
  // The burst of 90 plus 120 a second for 0.4 s makes about 138 particles, well below the cap of
  // 300. A spread of 180 throws them to all sides, so here the upward turn matters little.
  fire->burst = 90;
  fire->duration = 0.4f;
  fire->rate = 120;
  fire->lifetime = 0.9f;
  fire->speed = 6;
  fire->spread = 180;
  fire->startSize = 1.1f;
  fire->endSize = 2.2f;
  fire->startColor = Vec4(1, 0.75f, 0.25f, 1);
  fire->endColor = Vec4(0.8f, 0.15f, 0.02f, 0);
  fire->gravity = -0.15f;
  fire->drag = 2.5f;
  fire->maxParticles = 300;
  fire->seed = 71;

  ParticleEffect* debris = Effect(w, root, "Debris");
  debris->burst = 40;
  debris->duration = 0.1f;
  debris->lifetime = 1.4f;
  debris->speed = 11;
  debris->spread = 70;
  debris->startSize = 0.18f;
  debris->endSize = 0.1f;
  debris->startColor = Vec4(1, 0.9f, 0.5f, 1);
  debris->endColor = Vec4(0.2f, 0.1f, 0.05f, 0.6f);
  // Debris falls, unlike the fire and smoke, whose negative gravity lifts them.
  debris->gravity = 1;
  debris->seed = 72;

  ParticleEffect* smoke = Effect(w, root, "Smoke");
  smoke->burst = 20;
  // The last puff starts at 3 s and lives 2.5 s, so the smoke is gone at 5.5 s, inside the 6 s of
  // kExplosionLife. Raise that constant if duration or lifetime grows, or the column is cut off.
  smoke->duration = 3;
  smoke->rate = 25;
  smoke->lifetime = 2.5f;
  smoke->speed = 2.5f;
  smoke->spread = 25;
  smoke->startSize = 1.2f;
  smoke->endSize = 3.5f;
  smoke->startColor = Vec4(0.12f, 0.11f, 0.1f, 0.85f);
  smoke->endColor = Vec4(0.3f, 0.3f, 0.3f, 0);
  smoke->gravity = -0.12f;
  smoke->drag = 0.8f;
  smoke->seed = 73;

  auto* bang = root->AddComponent<engine::AudioSource>();
  // The clip is looked up while the explosion is being built, so its sound has to be registered
  // before that.
  bang->clip = engine::LoadAudioClip(w.resources(), kExplosionSoundPath);
  bang->spatialBlend = 1;
  bang->maxDistance = 150;
  bang->playOnAwake = true;

  root->AddComponent<Dest_obj>()->timer_dest = kExplosionLife;
  return root;
}

}  // namespace

void RegisterVehicleEffects(engine::World& world) {
  engine::Resources& res = world.resources();
  res.RegisterTemplate(kExplosionPath, BuildExplosion);
  engine::Material crash;
  crash.color = Vec4(0.24f, 0.21f, 0.18f, 1);
  crash.soot = 1;
  engine::RegisterMaterial(res, crash, kCrashMetalPath);
  engine::RegisterAudioClip(res, kEngineSoundPath, 2.0f);
  engine::RegisterAudioClip(res, kSkidSoundPath, 1.0f);
  // RegisterPersonAssets registers the same path with the same length. The check keeps a clip that
  // is already there and still gives the explosion its sound when the weapon content was not
  // registered first.
  if (!res.HasAsset(kExplosionSoundPath)) engine::RegisterAudioClip(res, kExplosionSoundPath, 1.5f);
}

// Returned stopped, and looping once started, so it smokes until the caller stops it. At 14 puffs
// a second living 2.2 s about 31 are alive, below the cap of 80.
ParticleEffect* AddSmokeBlack(engine::World& world, GameObject* car, const Vec3& local) {
  ParticleEffect* smoke = Effect(world, car, "SmokeBlack");
  // The position is in the car's space; the effect's own upward turn does not affect it.
  smoke->transform().SetLocalPosition(local);
  smoke->playOnAwake = false;
  smoke->loop = true;
  smoke->burst = 0;
  smoke->duration = 2;
  smoke->rate = 14;
  smoke->lifetime = 2.2f;
  smoke->speed = 1.6f;
  smoke->spread = 20;
  smoke->startSize = 0.45f;
  smoke->endSize = 1.8f;
  smoke->startColor = Vec4(0.05f, 0.05f, 0.05f, 0.8f);
  smoke->endColor = Vec4(0.2f, 0.2f, 0.2f, 0);
  smoke->gravity = -0.1f;
  smoke->drag = 0.6f;
  smoke->maxParticles = 80;
  smoke->seed = 81;
  return smoke;
}

// Returns the mark drawer, not its object. Without a parent the object stands at the top level of
// the scene.
engine::SkidMarks* BuildSkidmarks(engine::World& world, GameObject* parent) {
  GameObject* root = world.CreateObject("Skidmarks", parent);
  auto* marks = root->AddComponent<engine::SkidMarks>();
  // Has to stay the first child of the root, since the remote cars' wheels take their smoke from
  // there. Add any further children after it.
  ParticleEffect* smoke = Effect(world, root, "SkidSmoke");
  smoke->playOnAwake = false;
  smoke->loop = true;
  smoke->burst = 0;
  smoke->duration = 1;
  // 30 puffs a second living 1.2 s keep about 36 alive, below the cap of 60.
  smoke->rate = 30;
  smoke->lifetime = 1.2f;
  smoke->speed = 1.2f;
  smoke->spread = 40;
  smoke->startSize = 0.35f;
  smoke->endSize = 1.3f;
  smoke->startColor = Vec4(0.85f, 0.85f, 0.85f, 0.55f);
  smoke->endColor = Vec4(0.9f, 0.9f, 0.9f, 0);
  smoke->gravity = -0.05f;
  smoke->drag = 1.5f;
  smoke->maxParticles = 60;
  smoke->seed = 91;
  return marks;
}

}  // namespace game
