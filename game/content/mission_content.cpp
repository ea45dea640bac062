/*
 * Builds the mission objects in code, in two stages. RegisterMissionTemplates hands the builder
 * functions for enemies, dummies, parcels and target points to the world's resources under
 * template names. BuildMissions then reads the fixed layout from TheMissions, creates the map's
 * markers, fence, gang locations and money boxes, and stores pointers to them in the records of
 * the TasksPlayer it adds to the rig. The HUD canvas has to be on the rig before that call if the
 * mission lines are to appear. Pick-ups of all kinds go through one shared builder and differ in
 * size, colour and the fields set on their boxMoney.
 */
#include "game/content/mission_content.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "engine/visual/figure.h"
#include "engine/visual/particle_effect.h"
#include "engine/visual/shape_visual.h"
#include "game/content/city_layout.h"
#include "game/content/mission_layout.h"
#include "game/missions/ai_enemy.h"
#include "game/missions/box_money.h"
#include "game/missions/enemy_guns.h"
#include "game/missions/mission_table.h"
#include "game/missions/dummy.h"
#include "game/missions/task_enter.h"
#include "game/missions/tasks_player.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
namespace layer = engine::physics::layer;
namespace ui = engine::ui;

const Vec4 kGunMetal{0.12f, 0.12f, 0.14f, 1};
const Vec4 kMoneyGreen{0.25f, 0.75f, 0.30f, 1};
const Vec4 kParcelBrown{0.72f, 0.52f, 0.28f, 1};
const Vec4 kPointGold{1.0f, 0.80f, 0.15f, 1};
// The marker colours have an alpha of 0.45, unlike the opaque colours around them.
const Vec4 kMarkerTraining{0.2f, 0.6f, 1.0f, 0.45f};
const Vec4 kMarkerFight{1.0f, 0.25f, 0.2f, 0.45f};
const Vec4 kCrate{0.50f, 0.36f, 0.20f, 1};
const Vec4 kFence{0.55f, 0.55f, 0.58f, 1};

// The position is relative to the parent, so the child keeps its offset when the parent is moved
// later.
GameObject* Child(engine::World& w, const char* name, GameObject* parent, Vec3 local) {
  GameObject* o = w.CreateObject(name, parent);
  o->transform().SetLocalPosition(local);
  return o;
}

// The enemy's states: the base layer moves, takes hits, falls, punches and reloads the pistol
// (and asks for the IK pass); layer 1 crouches in cover, layer 2 holds and works a long gun.
const engine::AnimatorController& EnemyAnimator() {
  // A function-local static runs the lambda on the first call and keeps the result, so every
  // enemy's Animator is constructed from the same controller object.
  static const engine::AnimatorController controller = [] {
    engine::AnimatorController c;
    c.Float("Move").Bool("Fire").Int("WeaponId");
    // "High" takes its second argument from AIEnemy::kKnockDown, so a change to that constant
    // reaches this state without an edit here.
    c.AddLayer("Base Layer", 1, true)
        .State("Move", 1, true)
        .State("Hit", 0.5f, false)
        .State("High", AIEnemy::kKnockDown, false)
        .State("Dead", 1, true)  // looping: the body stays down
        .State("IdFight_0", 0.5f, false)
        .State("IdFight_1", 0.5f, false)
        .State("IdFight_2", 0.6f, false)
        .State("PistolReload", 2.5f, false);
    c.AddLayer("Shelter", 0).State("Crouch", 1, true);
    c.AddLayer("Weapon", 0)
        .State("WeaponIdle", 1, true)
        .State("PumpShoot", 0.5f, false)
        .State("RifleShot", 0.15f, false)
        .State("ReloadPump", 3, false)
        .State("ReloadRifle", 3.5f, false);
    return c;
  }();
  return controller;
}

// Makes a box-shaped gun centred on its own origin with +z as its barrel direction. BuildEnemy
// finds the points by the child names given here, so the names must stay the same in both
// functions.
GameObject* BuildGun(engine::World& w, GameObject* root, const char* name, Vec3 size, bool longGun) {
  GameObject* gun = Child(w, name, root, Vec3(0.22f, 1.3f, 0.35f));
  auto* v = gun->AddComponent<engine::ShapeVisual>(engine::Shape::Box, size, kGunMetal);
  v->castShadows = false;
  // Half the length reaches the front face and 0.05 more puts the point clear of it: a 0.22 long
  // pistol gets its muzzle at z 0.16, a 0.95 long rifle at 0.525.
  GameObject* muzzle = Child(w, "PointSpawnBullet", gun, Vec3(0, 0.03f, size.z / 2 + 0.05f));
  auto* flash = muzzle->AddComponent<engine::ParticleEffect>();
  flash->burst = 6;
  flash->duration = 0.05f;
  // The grip lies at 0.3 of the length ahead of the centre, inside the front half: z 0.255 on a
  // 0.85 long shotgun whose front face is at 0.425.
  if (longGun) Child(w, "PointLeftHand", gun, Vec3(0, -0.02f, size.z * 0.3f));
  return gun;
}

// Assembles one enemy under a single root: the controller, sound and AI sit on the root, while the
// figure and three guns are children that move with it. The AI receives its guns, muzzles and
// flash effects as direct pointers.
GameObject* BuildEnemy(engine::World& w) {
  GameObject* root = w.CreateObject("Enemy");
  root->SetTag("Enemy");
  root->SetLayer(layer::Enemy);
  root->AddComponent<engine::Animator>(EnemyAnimator());
  auto* body = root->AddComponent<engine::CharacterController>();
  body->SetRadius(0.3f);
  body->SetHeight(1.8f);
  // Half of the 1.8 height, so the bottom of the capsule is at the root's origin and the root can
  // be placed straight on the ground.
  body->SetCenter(Vec3(0, 0.9f, 0));
  auto* audio = root->AddComponent<engine::AudioSource>();
  audio->spatialBlend = 1;
  audio->minDistance = 2;
  audio->maxDistance = 60;
  GameObject* figure = w.CreateObject("Figure", root);
  figure->SetLayer(layer::Enemy);
  auto* fig = figure->AddComponent<engine::Figure>();
  fig->shirtColor = Vec4(0.70f, 0.12f, 0.10f, 1);
  fig->trouserColor = Vec4(0.10f, 0.10f, 0.12f, 1);
  fig->hairColor = Vec4(0.05f, 0.05f, 0.05f, 1);
  auto* ai = root->AddComponent<AIEnemy>();
  // sizes and names are parallel arrays, and their order fixes the weapon index used in the AI's
  // arrays: 0 pistol, 1 shotgun, 2 rifle.
  const Vec3 sizes[3] = {{0.06f, 0.12f, 0.22f}, {0.07f, 0.09f, 0.85f}, {0.06f, 0.1f, 0.95f}};
  const char* names[3] = {"WeaponPistol", "WeaponShotgun", "WeaponRifle"};
  for (int g = 0; g < 3; ++g) {
    GameObject* gun = BuildGun(w, root, names[g], sizes[g], g > 0);
    ai->Weapon[size_t(g)] = gun;
    // The result of Find is used without a null check, which relies on BuildGun creating this
    // child for every gun.
    GameObject* muzzle = gun->transform().Find("PointSpawnBullet")->gameObject();
    ai->PointSpawnBullet[size_t(g)] = muzzle;
    ai->ParticleGun[size_t(g)] = muzzle->GetComponent<engine::ParticleEffect>();
    // The pistol has no left-hand point, so this array is shifted by one: the shotgun (g = 1)
    // fills slot 0 and the rifle (g = 2) slot 1.
    if (g > 0) ai->PointLeftHand[size_t(g - 1)] = gun->transform().Find("PointLeftHand")->gameObject();
  }
  return root;
}

// A hanging target: a frame post, a hinge holding the board ("Body", tagged "Enemy" like every
// target the player's weapons look for) and a health bar over it facing the street.
GameObject* BuildDummy(engine::World& w) {
  GameObject* root = w.CreateObject("Dummy");
  GameObject* post = Child(w, "Frame", root, Vec3(0, 1.25f, 0));
  post->AddComponent<engine::ShapeVisual>(engine::Shape::Box, Vec3(1.4f, 0.08f, 0.08f), kCrate);
  // Centred at 0.75 and 0.9 high, the board spans 0.3 to 1.2 above the ground, ending just under
  // the frame post.
  GameObject* body = Child(w, "Body", root, Vec3(0, 0.75f, 0));
  body->SetTag("Enemy");
  body->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.6f, 0.9f, 0.12f));
  body->AddComponent<engine::ShapeVisual>(engine::Shape::Box, Vec3(0.6f, 0.9f, 0.12f), Vec4(0.92f, 0.9f, 0.8f, 1));
  // The board's half thickness is 0.06, so a 0.02 thick ring centred at -0.07 lies against its -z
  // face. As a child of the board it swings with it.
  GameObject* ring = Child(w, "Ring", body, Vec3(0, 0.1f, -0.07f));
  ring->AddComponent<engine::ShapeVisual>(engine::Shape::Sphere, Vec3(0.3f, 0.3f, 0.02f), Vec4(0.85f, 0.1f, 0.1f, 1));
  auto* rb = body->AddComponent<engine::RigidBody>();
  rb->SetMass(8);
  rb->SetUseGravity(false);
  auto* hinge = body->AddComponent<engine::HingeJoint>();
  // In the board's own space: 0.75 + 0.5 = 1.25, the height of the frame post, so the board swings
  // about the post along the x axis.
  hinge->anchor = Vec3(0, 0.5f, 0);
  hinge->axis = Vec3(1, 0, 0);
  // Health bar: bar -> background -> fill, on a small world-space canvas above the frame.
  GameObject* bar = Child(w, "HealthBar", root, Vec3(0, 1.55f, 0));
  auto* canvas = bar->AddComponent<engine::Canvas>();
  canvas->renderMode = engine::Canvas::RenderMode::WorldSpace;
  // The size is in canvas units; with the 0.01 scale below, 100 by 12 becomes 1 by 0.12 in the
  // world.
  ui::Rect(bar)->sizeDelta = Vec2(100, 12);
  bar->transform().SetLocalScale(Vec3(0.01f));
  engine::Image* back = ui::CreateImage(w, "HealthBack", bar);
  ui::Rect(back->gameObject())->Stretch();
  back->color = engine::Color(0, 0, 0, 0.6f);
  engine::Image* fill = ui::CreateImage(w, "HealthFill", back->gameObject());
  ui::Rect(fill->gameObject())->Stretch();
  fill->color = engine::Color(0.2f, 0.85f, 0.25f, 1);
  // The rectangle stays stretched over the background; the Filled type lets the health show as a
  // horizontal part of it instead of a resize.
  fill->type = engine::Image::Type::Filled;
  fill->fillMethod = engine::Image::FillMethod::Horizontal;
  auto* dummy = root->AddComponent<Dummy>();
  dummy->Body = body;
  dummy->DummyHPFill = fill;
  return root;
}

// Common base of money boxes, parcels and target points. The object's origin is at the bottom of
// the visible box, so callers place it at a ground position. Callers also rely on the boxMoney
// component being there and set its fields without checking.
GameObject* BuildPickUp(engine::World& w, const char* name, Vec3 size, Vec4 color) {
  GameObject* o = w.CreateObject(name);
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetSize(size + Vec3(0.4f));  // a little larger than it looks: easy to run through
  // The trigger shares the visible box's centre, so the extra 0.4 spreads evenly: a 0.5 cube gets
  // a 0.9 trigger reaching from 0.2 below the origin to 0.7 above it.
  box->SetCenter(Vec3(0, size.y / 2, 0));
  box->SetTrigger(true);
  auto* v = o->AddComponent<engine::ShapeVisual>(engine::Shape::Box, size, color);
  v->center = Vec3(0, size.y / 2, 0);
  o->AddComponent<boxMoney>();
  return o;
}

GameObject* BuildParcel(engine::World& w) {
  GameObject* o = BuildPickUp(w, "Parcel", Vec3(0.6f, 0.5f, 0.6f), kParcelBrown);
  o->GetComponent<boxMoney>()->TaskBox = true;
  return o;
}

GameObject* BuildPoint(engine::World& w) {
  GameObject* o = BuildPickUp(w, "PointTarget", Vec3(0.5f), kPointGold);
  o->GetComponent<boxMoney>()->TaskToPoint = true;
  o->GetComponent<engine::ShapeVisual>()->unlit = true;
  return o;
}

// Makes a flat disc with a taller trigger box over it, with the origin on the ground. The training
// flag selects the mission: exactly one of the two TaskEnter flags ends up true.
GameObject* Marker(engine::World& w, const char* name, Vec3 at, Vec4 color, bool training) {
  GameObject* o = w.CreateObject(name);
  o->transform().SetPosition(at);
  auto* trigger = o->AddComponent<engine::BoxCollider>();
  trigger->SetSize(Vec3(2.5f, 2, 2.5f));
  trigger->SetCenter(Vec3(0, 1, 0));
  trigger->SetTrigger(true);
  auto* v = o->AddComponent<engine::ShapeVisual>(engine::Shape::Cylinder, Vec3(2.5f, 0.15f, 2.5f), color);
  // The disc is 0.15 thick, so a centre at 0.08 leaves its underside 0.005 above the ground and
  // the two surfaces do not coincide.
  v->center = Vec3(0, 0.08f, 0);
  v->unlit = true;
  v->castShadows = false;
  auto* enter = o->AddComponent<TaskEnter>();
  enter->TaskCombatTraining = training;
  enter->BattleNoRules = !training;
  return o;
}

GameObject* Fence(engine::World& w, const missions_layout::Layout& l) {
  GameObject* fence = w.CreateObject("FenceBattle");
  fence->transform().SetPosition(l.arenaCentre);
  // Walls are centred on the edges of the square, relative to the arena centre. With arenaHalf 9
  // they are 18 long and stand at -9 and +9 on x and z.
  const float h = 2.2f, t = 0.2f, s = l.arenaHalf;
  const struct {
    Vec3 at, size;
  } walls[4] = {{{0, h / 2, s}, {2 * s, h, t}}, {{0, h / 2, -s}, {2 * s, h, t}},
                {{s, h / 2, 0}, {t, h, 2 * s}}, {{-s, h / 2, 0}, {t, h, 2 * s}}};
  int n = 0;
  for (const auto& wall : walls) {
    GameObject* o = Child(w, ("FenceWall_" + std::to_string(++n)).c_str(), fence, wall.at);
    o->AddComponent<engine::BoxCollider>()->SetSize(wall.size);
    o->AddComponent<engine::ShapeVisual>(engine::Shape::Box, wall.size, kFence);
  }
  fence->SetActive(false);  // raised only during a fight
  return fence;
}

// Creates the spawn rings under one root, a child per gang in layout order. The cover crates are
// created outside that root, as separate objects in the world.
GameObject* GangLocations(engine::World& w, const missions_layout::Layout& l) {
  GameObject* root = w.CreateObject("PointTaskGang");
  int shelter = 0;
  for (size_t g = 0; g < l.gangs.size(); ++g) {
    const missions_layout::GangLocation& loc = l.gangs[g];
    GameObject* o = w.CreateObject("GangLocation_" + std::to_string(g + 1), root);
    o->transform().SetPosition(loc.centre);
    for (int i = 0; i < loc.points; ++i) {
      // Spreads the points evenly, starting on +z and turning towards +x. With 6 points and radius
      // 3, point 0 is at (0, 0, 3) and point 1, at 60 degrees, at about (2.6, 0, 1.5).
      const float a = 2 * engine::kPi * float(i) / float(loc.points);
      const Vec3 local(loc.radius * std::sin(a), 0, loc.radius * std::cos(a));
      GameObject* p = Child(w, ("SpawnEnemy_" + std::to_string(i + 1)).c_str(), o, local);
      // The vector from the point back to the centre is -local, so whatever takes this rotation
      // faces inwards.
      p->transform().SetRotation(engine::LookRotation(-local));
    }
    for (const Vec3& at : loc.shelters) {
      const Vec3 size(1.2f);
      // The counter runs on across gangs, which keeps crate names unique: with two crates each,
      // the second gang starts at Shelter_3.
      GameObject* crate = w.CreateObject("Shelter_" + std::to_string(++shelter));
      crate->SetTag("Shelter");
      crate->transform().SetPosition(at);
      crate->AddComponent<engine::BoxCollider>()->SetSize(size);
      crate->AddComponent<engine::ShapeVisual>(engine::Shape::Box, size, kCrate);
      // Cover points on either side of the crate, at its foot.
      Child(w, "CoverPoint_1", crate, Vec3(0, -at.y, 1.1f));
      // Subtracting the crate's own height puts the point at world height 0, and 1.1 is 0.5 beyond
      // the crate's half width of 0.6.
      Child(w, "CoverPoint_2", crate, Vec3(0, -at.y, -1.1f));
    }
  }
  return root;
}

// Creates a box for every layout spot first and removes duplicates afterwards, since ids can only
// be compared once each box has its IdBox.
GameObject* MoneyBoxes(engine::World& w, const missions_layout::Layout& l) {
  GameObject* root = w.CreateObject("BoxMoney");
  std::vector<boxMoney*> boxes;
  for (const missions_layout::MoneyBoxSpot& s : l.boxes) {
    GameObject* o = BuildPickUp(w, "BoxMoney", Vec3(0.5f), kMoneyGreen);
    o->SetName("BoxMoney_" + std::to_string(s.id));
    o->transform().SetParent(&root->transform());
    // Set after the parenting and in world space, so the layout position holds whatever the change
    // of parent did to the transform.
    o->transform().SetPosition(s.position);
    auto* b = o->GetComponent<boxMoney>();
    b->IdBox = s.id;
    b->AddMoney = s.amount;
    boxes.push_back(b);
  }
  for (boxMoney* dup : DuplicateBoxIds(boxes)) w.Destroy(dup->gameObject());
  return root;
}

// A mission line across the top of the HUD, under the pause button; captions take two lines.
engine::Text* MissionLine(engine::World& w, const char* name, GameObject* canvas, float size, float y) {
  engine::Text* t = ui::Label(w, name, canvas, "", size, ui::kTop, Vec2(640, size * 2.4f), Vec2(0, y));
  t->alignment = engine::Text::Align::UpperCenter;
  return t;
}

// The arrow points along its +z: the shaft ends at 0.45 and the 0.28 wide tip, centred at 0.5,
// covers that end. Turning the parent object turns both.
GameObject* BuildPointer(engine::World& w, GameObject* rig) {
  GameObject* p = Child(w, "Pointer", rig, Vec3(0, 1.1f, 2.5f));
  auto* shaft = p->AddComponent<engine::ShapeVisual>(engine::Shape::Box, Vec3(0.12f, 0.12f, 0.9f), kPointGold);
  shaft->unlit = true;
  shaft->castShadows = false;
  GameObject* tip = Child(w, "PointerTip", p, Vec3(0, 0, 0.5f));
  auto* v = tip->AddComponent<engine::ShapeVisual>(engine::Shape::Sphere, Vec3(0.28f), Vec4(1, 0.4f, 0.1f, 1));
  v->unlit = true;
  v->castShadows = false;
  return p;
}

}  // namespace

void RegisterMissionTemplates(engine::World& world) {
  auto& r = world.resources();
  r.RegisterTemplate(kEnemyTemplate, BuildEnemy);
  r.RegisterTemplate(kDummyTemplate, BuildDummy);
  r.RegisterTemplate("Task/Parcel", BuildParcel);
  r.RegisterTemplate("Task/Point", BuildPoint);
  // The start sound and the enemies' guns, by their paths.
  engine::RegisterAudioClip(r, "Sound/StartMission", 1.0f);
  for (const missions::EnemyGun& gun : missions::kEnemyGuns) engine::RegisterAudioClip(r, gun.shotSound, 0.4f);
}

// Adds the controller to the rig, then fills its records: table values first, scene objects after.
// Returns the controller, which belongs to the rig.
TasksPlayer* BuildMissions(engine::World& world, GameObject* rig) {
  const missions_layout::Layout& l = missions_layout::TheMissions();
  auto* tasks = rig->AddComponent<TasksPlayer>();
  // Times, rewards and health from the mission table; what it lacks keeps the records' defaults.
  const MissionTable table = LoadMissionTable(GameMissionTablePath());
  // Table errors are only logged; the build goes on with whatever was loaded.
  for (const std::string& e : table.errors) engine::log::Error(e);
  ApplyMissionTable(table, *tasks);
  // front() requires the city layout to have at least one spawn point.
  tasks->parcelFallbackPoint = city::TheCity().spawnPoints.front();
  // Keeps a source that the rig already has, so a second one is not added.
  if (!rig->GetComponent<engine::AudioSource>()) rig->AddComponent<engine::AudioSource>();
  // Without a "CanvasHUD" child the two text fields are left as they were, and the rest of the
  // missions are still built.
  if (engine::Transform* canvas = rig->transform().Find("CanvasHUD")) {
    tasks->TextTimeTask = MissionLine(world, "TextTimeTask", canvas->gameObject(), 26, 84);
    tasks->TextInfoTask = MissionLine(world, "TextInfoTask", canvas->gameObject(), 22, 118);
  }
  tasks->Pointer = BuildPointer(world, rig);

  tasks->combatTraining.TaskEnter = Marker(world, "TaskEnterTraining", l.trainingMarker, kMarkerTraining, true);
  // An empty object that serves only as a position; the opponent's spot below is made the same
  // way.
  GameObject* trainingSpot = world.CreateObject("PointSpawnTraining");
  trainingSpot->transform().SetPosition(l.trainingCentre);
  tasks->combatTraining.PointSpawn = trainingSpot;

  tasks->battleNoRules.TaskEnter = Marker(world, "TaskEnterBattle", l.fightMarker, kMarkerFight, false);
  tasks->battleNoRules.Fence = Fence(world, l);
  GameObject* opponentSpot = world.CreateObject("PointSpawnEnemyBattle");
  // With the current layout this is 12 from the fight marker and 3 inside the fence's -z wall.
  opponentSpot->transform().SetPosition(l.fightOpponent);
  tasks->battleNoRules.PointSpawnEnemy = opponentSpot;

  tasks->eliminateGang.pointTask = GangLocations(world, l);
  tasks->getToPoint.BoxMoney = MoneyBoxes(world, l);
  return tasks;
}

}  // namespace game
