/*
 * Turns the weapon catalogue into templates, sounds and sprites, and adds the bullet trail and
 * bullet hole. Each catalogue entry becomes a model of plain boxes whose size follows the entry's
 * length and grip, with a WeaponParameters record that holds its numbers and links to its working
 * points. The record names sounds and icons by path, and RegisterPersonAssets registers assets
 * under those same paths, so both must be given the same catalogue. RegisterWeaponContent does
 * this for the game's own.
 */
#include "game/content/weapon_templates.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/audio/audio_clip.h"
#include "engine/ui/sprite.h"
#include "engine/visual/line_renderer.h"
#include "engine/visual/particle_effect.h"
#include "engine/visual/shape_visual.h"
#include "game/character/trail_instance.h"
#include "game/foundation/weapon_catalogue.h"
#include "game/foundation/weapon_code.h"
#include "game/foundation/weapon_parameters.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Vec3;
using engine::Vec4;

GameObject* Child(engine::World& w, GameObject* parent, const char* name, Vec3 localPos) {
  GameObject* o = w.CreateObject(name, parent);
  o->transform().SetLocalPosition(localPos);
  return o;
}

// Shifts the drawn box by its centre and leaves the object where it is, so a part's origin can
// stay at the grip while its shape lies elsewhere.
void Box(GameObject* o, Vec3 size, Vec3 center, Vec4 color) {
  auto* v = o->AddComponent<engine::ShapeVisual>(engine::Shape::Box, size, color);
  v->center = center;
}

// The muzzle flash: a short burst of bright sparks along the barrel, started by each shot.
engine::ParticleEffect* MuzzleFlash(GameObject* o, uint32_t seed) {
  auto* p = o->AddComponent<engine::ParticleEffect>();
  // Off at creation, so that merely taking out a weapon does not flash. With rate 0 and no loop, a
  // start gives a single burst of 8 sparks, each gone after 0.06 s.
  p->playOnAwake = false;
  p->loop = false;
  p->duration = 0.05f;
  p->burst = 8;
  p->rate = 0;
  p->lifetime = 0.06f;
  p->speed = 6;
  p->spread = 20;
  p->startSize = 0.06f;
  p->endSize = 0.01f;
  p->gravity = 0;
  p->seed = seed;
  return p;
}

// A weapon model, the muzzle at +z. The hand bone holds the grip at the origin.
GameObject* BuildWeapon(engine::World& w, const WeaponSpec& spec) {
  GameObject* root = w.CreateObject("weapon_" + std::to_string(spec.type) + "_" + std::to_string(spec.number));
  const Vec4 color(spec.color, 1);
  const float len = spec.length;
  const bool launcher = spec.type == static_cast<int>(WeaponType::Bazuka);
  // The launcher is tested first, so it gets its thick tube whether or not it is two-handed. The
  // body is 1.4 times as high as it is wide: 0.11 gives 0.154, 0.06 gives 0.084 and 0.04 gives
  // 0.056.
  const float thick = launcher ? 0.11f : (spec.two_handed ? 0.06f : 0.04f);

  GameObject* body = Child(w, root, "Body", Vec3(0));
  // The box starts 0.04 behind the grip and ends 0.04 short of the full length: for a length of
  // 0.8 it runs from z = -0.04 to 0.76.
  Box(body, Vec3(thick, thick * 1.4f, len), Vec3(0, 0.02f, len * 0.5f - 0.04f), color);
  GameObject* grip = Child(w, root, "Grip", Vec3(0));
  // Centred 0.05 below the origin and 0.1 high, so the grip's top edge is exactly at the hand's
  // point.
  Box(grip, Vec3(0.03f, 0.1f, 0.045f), Vec3(0, -0.05f, 0), color * Vec4(0.7f, 0.7f, 0.7f, 1));
  if (spec.two_handed && !launcher) {
    GameObject* stock = Child(w, root, "Stock", Vec3(0));
    Box(stock, Vec3(0.04f, 0.08f, 0.2f), Vec3(0, -0.01f, -0.16f), color * Vec4(0.8f, 0.8f, 0.8f, 1));
  }

  auto* record = root->AddComponent<WeaponParameters>();
  record->SetWeapon(spec.type, spec.number);
  // Sits 0.02 in front of the body's end, at the barrel's height: z = 0.78 for a length of 0.8.
  // Keep it ahead of the body if the box above changes, so that the flash does not start inside
  // the barrel.
  GameObject* muzzle = Child(w, root, "PointSpawnBullet", Vec3(0, 0.02f, len - 0.02f));
  record->PointSpawnBullet = muzzle;
  // One-handed weapons get no left-hand point, so code that reads it has to allow for that.
  if (spec.two_handed) record->PointLeftHand = Child(w, root, "PointLeftHand", Vec3(0, -0.02f, len * 0.55f));
  // A launcher carries a visible rocket, any other weapon a muzzle flash. Just one of RocketObj
  // and WFX_particleSystem is set here, so neither may be taken for granted.
  if (launcher) {
    GameObject* rocket = Child(w, root, "RocketObj", Vec3(0, 0.02f, len));
    auto* v = rocket->AddComponent<engine::ShapeVisual>(engine::Shape::Capsule, Vec3(0.09f, 0.3f, 0.09f),
                                                        Vec4(0.35f, 0.4f, 0.25f, 1));
    v->rotation = engine::Euler(90, 0, 0);
    record->RocketObj = rocket;
  } else {
    // The seed gives each weapon its own spark pattern: type 2, number 3 gives 23. Two weapons
    // could share one only if a number reached 10.
    record->WFX_particleSystem = MuzzleFlash(muzzle, static_cast<uint32_t>(spec.type * 10 + spec.number));
  }
  // Both sprites must keep the path and size used in RegisterPersonAssets, including the "Vector"
  // ending.
  record->IconWeapon = engine::Sprite{spec.icon, {256, 128}};
  record->IconWeaponVector = engine::Sprite{spec.icon + "Vector", {128, 64}};
  record->SoundFire = spec.sound_fire;
  record->SoundReload = spec.sound_reload;
  record->Price = spec.price;
  record->damage = spec.damage;
  record->fire_rate = spec.fire_rate;
  record->time_reload = spec.time_reload;
  record->rounds_store = spec.rounds_store;
  record->MaxRoundsTotal = spec.max_rounds_total;
  record->scatter = spec.scatter;
  record->amount_rays = spec.amount_rays;
  return root;
}

// Sets only the looks; the line gets no end points here. Both parts sit on one object, and
// TrailInstance is handed the line it works on.
GameObject* BuildTrail(engine::World& w) {
  GameObject* root = w.CreateObject("TrailBullet");
  auto* line = root->AddComponent<engine::LineRenderer>();
  line->startWidth = 0.02f;
  line->endWidth = 0.01f;
  auto* trail = root->AddComponent<TrailInstance>();
  trail->lr = line;
  trail->currentColor = Vec4(1, 0.92f, 0.6f, 0.9f);
  // Same colour as the start with alpha 0, so the trail fades out without changing hue.
  trail->colorOnEnd = Vec4(1, 0.92f, 0.6f, 0);
  return root;
}

// A dark disc a hair in front of the surface. The template's -z points out of the surface it sits
// on (DecalGen turns -forward onto the hit normal), so the quad faces -z.
GameObject* BuildBulletHole(engine::World& w) {
  GameObject* root = w.CreateObject("BulletHolesMetal");
  // The quad lies flat in x and z, so those two sizes give the 0.06 mark.
  auto* v = root->AddComponent<engine::ShapeVisual>(engine::Shape::Quad, Vec3(0.06f, 1, 0.06f),
                                                    Vec4(0.05f, 0.05f, 0.05f, 0.9f));
  // Lifted 0.005 off the surface along -z; lying exactly in the surface's plane, the two would
  // flicker through each other.
  v->center = Vec3(0, 0, -0.005f);
  v->rotation = engine::Euler(-90, 0, 0);  // the quad's +y onto -z
  v->castShadows = false;
  return root;
}

}  // namespace

// Each builder captures its entry by value, so the vector passed in may be a temporary one.
void RegisterWeaponTemplates(engine::World& world, const std::vector<WeaponSpec>& catalogue) {
  for (const WeaponSpec& spec : catalogue) {
    world.resources().RegisterTemplate(WeaponTemplatePath(spec.type, spec.number),
                                       [spec](engine::World& w) { return BuildWeapon(w, spec); });
  }
}

void RegisterEffectTemplates(engine::World& world) {
  world.resources().RegisterTemplate("PrefEffects/TrailBullet", BuildTrail);
  world.resources().RegisterTemplate("PrefEffects/BulletHolesMetal", BuildBulletHole);
}

// Registers the person's sounds first, then the weapons' sounds, then the sprites. The order
// matters for sounds: a weapon that names a path already registered keeps the existing clip and
// its length.
void RegisterPersonAssets(engine::World& world, const std::vector<WeaponSpec>& catalogue) {
  engine::Resources& res = world.resources();
  // The person's own sounds, by the paths it loads them from, with their lengths in seconds.
  struct Clip {
    const char* path;
    float seconds;
  };
  static const Clip kPersonSounds[] = {
      {"Sound/SndNoBullet", 0.2f},           {"Sound/Player/SndBlowHit", 0.3f},
      {"Sound/Player/SndWeaponChange", 0.4f}, {"Sound/Player/SndMove", 0.35f},
      {"Sound/Player/Snd_Throw", 0.3f},       {"Sound/Player/SndJump", 0.4f},
      {"Sound/UseMedical", 1.0f},             {"Sound/Player/SndHitPlayer1", 0.5f},
      {"Sound/Player/SndHitPlayer2", 0.5f},   {"Sound/Player/SndHitPlayer3", 0.5f},
      {"Sound/Weapons/Explosion", 1.5f},
  };
  for (const Clip& c : kPersonSounds) engine::RegisterAudioClip(res, c.path, c.seconds);
  for (const WeaponSpec& spec : catalogue) {
    // Weapons may share a sound, in which case the first entry sets the length. A shot's clip is
    // no longer than its fire_rate and is capped at 0.8 s: 0.1 stays 0.1, while 1.5 becomes 0.8.
    if (!res.HasAsset(spec.sound_fire)) engine::RegisterAudioClip(res, spec.sound_fire, std::min(spec.fire_rate, 0.8f));
    if (!res.HasAsset(spec.sound_reload)) engine::RegisterAudioClip(res, spec.sound_reload, 1.0f);
  }
  for (const WeaponSpec& spec : catalogue) {
    // No check is needed here: entries that share an icon register the same sprite again.
    engine::RegisterSprite(res, spec.icon, engine::Sprite{spec.icon, {256, 128}});
    engine::RegisterSprite(res, spec.icon + "Vector", engine::Sprite{spec.icon + "Vector", {128, 64}});
  }
  // The punch button's two faces and the fists icon of the weapon button.
  engine::RegisterSprite(res, "Sprites/SpriteButtonHitWeapon", engine::Sprite{"SpriteButtonHitWeapon", {160, 160}});
  // For the buttons the asset path has the "Sprites/" folder but the sprite's own name does not,
  // unlike the weapon icons, where both are the same text.
  engine::RegisterSprite(res, "Sprites/SpriteButtonHitHant", engine::Sprite{"SpriteButtonHitHant", {160, 160}});
  engine::RegisterSprite(res, "Sprites/SpriteIconWeaponHant", engine::Sprite{"SpriteIconWeaponHant", {128, 64}});
}

// The same catalogue goes to the templates and to the assets, so every sound and icon path in a
// weapon's record has its asset.
void RegisterWeaponContent(engine::World& world) {
  const std::vector<WeaponSpec>& catalogue = GameWeaponCatalogue();
  RegisterWeaponTemplates(world, catalogue);
  RegisterRocketTemplate(world);
  RegisterEffectTemplates(world);
  RegisterPersonAssets(world, catalogue);
}

}  // namespace game
