// The "Map" scene: the city, the sun, the camera rig, the respawn points and the test targets.
// The layout itself is the table in city_layout.cpp; this file only turns it into objects.
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/visual/camera.h"
#include "engine/visual/light.h"
#include "engine/visual/shape_visual.h"
#include "engine/visual/skid_marks.h"
#include "game/character/camera_behaviour.h"
#include "game/content/city_layout.h"
#include "game/content/content.h"
#include "game/content/damage_dummy.h"
#include "game/content/map_scene.h"
#include "game/content/vehicle_effects.h"
#include "game/content/mission_content.h"
#include "game/content/mission_layout.h"
#include "game/shop/shop_build.h"
#include "game/ui/hud_build.h"
#include "game/ui/ui_element.h"
#include "game/vehicles/switching_vp.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Vec3;
using engine::Vec4;
namespace layer = engine::physics::layer;

const Vec4 kGround{0.36f, 0.42f, 0.30f, 1};
const Vec4 kRaised{0.50f, 0.48f, 0.42f, 1};
const Vec4 kAsphalt{0.20f, 0.20f, 0.22f, 1};
const Vec4 kConcrete{0.62f, 0.62f, 0.60f, 1};
const Vec4 kMetal{0.30f, 0.32f, 0.35f, 1};
const Vec4 kWood{0.55f, 0.40f, 0.22f, 1};
const Vec4 kLeaves{0.20f, 0.45f, 0.18f, 1};

// A static box: its object sits at the centre of the box.
GameObject* SolidBox(engine::World& w, GameObject* parent, const std::string& name, Vec3 center, Vec3 size,
                     Vec4 color, const engine::Quat& rotation = engine::kIdentity) {
  GameObject* o = w.CreateObject(name, parent);
  o->transform().SetPosition(center);
  o->transform().SetRotation(rotation);
  o->AddComponent<engine::BoxCollider>()->SetSize(size);
  o->AddComponent<engine::ShapeVisual>(engine::Shape::Box, size, color);
  return o;
}

void Ground(engine::World& w, GameObject* city, const city::Layout& l) {
  using namespace city;
  SolidBox(w, city, "Ground", Vec3((kMinX + kMaxX) / 2, -0.5f, (kMinZ + kMaxZ) / 2),
           Vec3(kMaxX - kMinX, 1, kMaxZ - kMinZ), kGround)
      ->GetComponent<engine::ShapeVisual>()
      ->surface = engine::Surface::Grass;
  GameObject* raised = w.CreateObject("RaisedGround", city);
  for (const Terrace& t : l.terraces) {
    // From below the ground up to the terrace's top, so no gap shows at its foot.
    const float bottom = -1;
    SolidBox(w, raised, t.name, Vec3((t.x0 + t.x1) / 2, (t.top + bottom) / 2, (t.z0 + t.z1) / 2),
             Vec3(t.x1 - t.x0, t.top - bottom, t.z1 - t.z0), kRaised)
        ->GetComponent<engine::ShapeVisual>()
        ->surface = engine::Surface::Paving;
  }
}

// A slab whose top runs from (x0, h0, z0) to (x1, h1, z1).
void Ramps(engine::World& w, GameObject* city, const city::Layout& l) {
  GameObject* ramps = w.CreateObject("Ramps", city);
  const float thick = 0.6f;
  for (const city::Ramp& r : l.ramps) {
    const Vec3 a(r.x0, r.h0, r.z0), b(r.x1, r.h1, r.z1);
    const Vec3 d = b - a;
    const float run = std::sqrt(d.x * d.x + d.z * d.z);
    const float length = engine::Magnitude(d);
    const float yaw = std::atan2(d.x, d.z) * engine::kRad2Deg;
    const float pitch = -std::atan2(d.y, run) * engine::kRad2Deg;  // a negative pitch lifts +z
    const engine::Quat rot = engine::Euler(pitch, yaw, 0);
    // Half a metre longer at each end so the slab tucks under the ground and the terrace.
    const Vec3 size(r.width, thick, length + 1);
    const Vec3 center = (a + b) * 0.5f - (rot * engine::kUp) * (thick / 2);
    SolidBox(w, ramps, r.name, center, size, kAsphalt, rot)->GetComponent<engine::ShapeVisual>()->surface =
        engine::Surface::Asphalt;
  }
}

void Roads(engine::World& w, GameObject* city, const city::Layout& l) {
  GameObject* roads = w.CreateObject("Roads", city);
  int n = 0;
  for (const city::RoadPiece& r : city::Roads(l)) {
    GameObject* o = w.CreateObject("Road_" + std::to_string(++n), roads);
    o->transform().SetPosition(Vec3((r.x0 + r.x1) / 2, r.height + 0.02f, (r.z0 + r.z1) / 2));
    auto* v = o->AddComponent<engine::ShapeVisual>(engine::Shape::Quad, Vec3(r.x1 - r.x0, 1, r.z1 - r.z0), kAsphalt);
    v->castShadows = false;
    v->surface = engine::Surface::Road;
  }
}

void Buildings(engine::World& w, GameObject* city, const city::Layout& l) {
  GameObject* root = w.CreateObject("Buildings", city);
  int n = 0;
  for (const city::Building& b : city::Buildings(l)) {
    GameObject* o = SolidBox(w, root, "Building_" + std::to_string(++n), b.center + Vec3(0, b.size.y / 2, 0), b.size,
                             b.color);
    o->GetComponent<engine::ShapeVisual>()->surface = engine::Surface::Facade;
    // A darker roof rim reads better from the street camera.
    GameObject* roof = w.CreateObject("Roof", o);
    roof->transform().SetLocalPosition(Vec3(0, b.size.y / 2 + 0.25f, 0));
    roof->AddComponent<engine::ShapeVisual>(engine::Shape::Box, Vec3(b.size.x + 0.4f, 0.5f, b.size.z + 0.4f),
                                            b.color * Vec4(0.6f, 0.6f, 0.6f, 1));
  }
}

// Lamp posts at the corners of every crossing, barriers across the dead end under the upper
// town, and crate stacks in the open yards.
void Obstacles(engine::World& w, GameObject* city, const city::Layout& l) {
  GameObject* root = w.CreateObject("Obstacles", city);
  const float corner = city::kRoadWidth / 2 + 1;
  int n = 0;
  for (float x : l.avenuesX) {
    for (float z : l.streetsZ) {
      for (int sx = -1; sx <= 1; sx += 2) {
        for (int sz = -1; sz <= 1; sz += 2) {
          const float px = x + sx * corner, pz = z + sz * corner;
          if (px < city::kMinX || px > city::kMaxX || pz < city::kMinZ || pz > city::kMaxZ) continue;
          const float h = city::GroundHeightAt(l, px, pz);
          GameObject* lamp = SolidBox(w, root, "LampPost_" + std::to_string(++n), Vec3(px, h + 3, pz),
                                      Vec3(0.25f, 6, 0.25f), kMetal);
          GameObject* head = w.CreateObject("Lamp", lamp);
          head->transform().SetLocalPosition(Vec3(0, 3.1f, 0));
          auto* v = head->AddComponent<engine::ShapeVisual>(engine::Shape::Sphere, Vec3(0.5f), Vec4(1, 0.95f, 0.8f, 1));
          v->unlit = true;
        }
      }
    }
  }
  // The street that runs into the upper town's wall ends at a row of barriers.
  for (int i = 0; i < 4; ++i) {
    SolidBox(w, root, "Barrier_" + std::to_string(i + 1), Vec3(273, 0.5f, -385 + i * 3.4f), Vec3(0.6f, 1, 3),
             kConcrete);
  }
  // Barriers along the kerb of the first avenue, and crates by the first spawn point.
  for (int i = 0; i < 5; ++i) {
    SolidBox(w, root, "KerbBarrier_" + std::to_string(i + 1), Vec3(98, 0.5f, -140 - i * 12), Vec3(0.6f, 1, 3),
             kConcrete);
  }
  const Vec3 crates[] = {{78, 0.6f, -122}, {79.3f, 0.6f, -122}, {78.6f, 1.8f, -122}, {80, 0.6f, -98}};
  for (const Vec3& c : crates) SolidBox(w, root, "Crate_" + std::to_string(++n), c, Vec3(1.2f), kWood);
}

void Parks(engine::World& w, GameObject* city, const city::Layout& l) {
  GameObject* root = w.CreateObject("Parks", city);
  int n = 0;
  for (const city::Park& p : l.parks) {
    GameObject* park = w.CreateObject(p.name, root);
    for (float x = p.x0 + 8; x < p.x1 - 4; x += 14) {
      for (float z = p.z0 + 8; z < p.z1 - 4; z += 14) {
        // Keep the ramps' landings clear.
        const float h = city::GroundHeightAt(l, x, z);
        if (city::GroundHeightAt(l, x + 2, z) != h || city::GroundHeightAt(l, x, z + 2) != h) continue;
        if (std::fabs(x - 135) < 8 || std::fabs(z + 348) < 8) continue;
        // And the training ground and the fight arena.
        bool clear = false;
        for (const Vec4& a : missions_layout::TheMissions().clearAreas) clear |= x >= a.x && x <= a.z && z >= a.y && z <= a.w;
        if (clear) continue;
        GameObject* trunk = SolidBox(w, park, "Tree_" + std::to_string(++n), Vec3(x, h + 1.5f, z),
                                     Vec3(0.4f, 3, 0.4f), kWood);
        GameObject* crown = w.CreateObject("Crown", trunk);
        crown->transform().SetLocalPosition(Vec3(0, 2.5f, 0));
        crown->AddComponent<engine::ShapeVisual>(engine::Shape::Sphere, Vec3(3.2f), kLeaves);
      }
    }
  }
}

void Boundary(engine::World& w, GameObject* city) {
  using namespace city;
  GameObject* root = w.CreateObject("Boundary", city);
  const float h = 3, t = 1;
  const float cx = (kMinX + kMaxX) / 2, cz = (kMinZ + kMaxZ) / 2;
  SolidBox(w, root, "WallWest", Vec3(kMinX - t / 2, h / 2, cz), Vec3(t, h, kMaxZ - kMinZ), kConcrete);
  SolidBox(w, root, "WallEast", Vec3(kMaxX + t / 2, h / 2 + 4, cz), Vec3(t, h + 8, kMaxZ - kMinZ), kConcrete);
  SolidBox(w, root, "WallNorth", Vec3(cx, h / 2, kMaxZ + t / 2), Vec3(kMaxX - kMinX, h, t), kConcrete);
  SolidBox(w, root, "WallSouth", Vec3(cx, h / 2 + 4, kMinZ - t / 2), Vec3(kMaxX - kMinX, h + 8, t), kConcrete);
}

}  // namespace

unsigned CameraObstacleMask() {
  using engine::physics::LayerBit;
  return engine::physics::kDefaultQueryMask & ~(LayerBit(layer::LocalPlayer) | LayerBit(layer::RemotePlayer) |
                                                LayerBit(layer::Vehicle) | LayerBit(layer::Vehicle2) |
                                                LayerBit(layer::RemoteVehicle) | LayerBit(layer::Ragdoll));
}

GameObject* BuildCameraRig(engine::World& world) {
  GameObject* rig = world.CreateObject("CameraRig");
  const Vec3 start = city::TheCity().spawnPoints.front();
  rig->transform().SetPosition(start + Vec3(0, 1.5f, 0));
  auto* behaviour = rig->AddComponent<CameraBehaviour>();
  behaviour->LayerIgnre = CameraObstacleMask();
  GameObject* yaw = world.CreateObject("CamYaw", rig);
  GameObject* pitch = world.CreateObject("CamPitch", yaw);
  GameObject* cam = world.CreateObject("Main Camera", pitch);
  cam->SetTag("MainCamera");
  cam->transform().SetLocalPosition(Vec3(behaviour->cameraOffset.x, 0, -behaviour->maxDistancePlayer));
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->fieldOfView = 60;
  camera->farClipPlane = 500;
  return rig;
}

GameObject* BuildCity(engine::World& world) {
  const city::Layout& l = city::TheCity();
  GameObject* city = world.CreateObject("City");
  Ground(world, city, l);
  Ramps(world, city, l);
  Roads(world, city, l);
  Buildings(world, city, l);
  Obstacles(world, city, l);
  Parks(world, city, l);
  Boundary(world, city);
  return city;
}

GameObject* BuildSpawnPoints(engine::World& world) {
  GameObject* root = world.CreateObject("PointSpawnPlayer");
  int n = 0;
  for (const Vec3& p : city::TheCity().spawnPoints) {
    GameObject* point = world.CreateObject("SpawnPoint_" + std::to_string(++n), root);
    point->transform().SetPosition(p + Vec3(0, 0.1f, 0));
  }
  return root;
}

GameObject* BuildTestTargets(engine::World& world) {
  // Each target is a root object: a hit sends "ApplyDamage" to the root of what it struck.
  GameObject* first = nullptr;
  int n = 0;
  for (const Vec3& p : city::TheCity().enemyTargets) {
    GameObject* t = world.CreateObject("TestTarget_" + std::to_string(++n));
    t->SetTag("Enemy");
    t->transform().SetPosition(p);
    auto* capsule = t->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.35f);
    capsule->SetHeight(1.8f);
    capsule->SetCenter(Vec3(0, 0.9f, 0));
    auto* v = t->AddComponent<engine::ShapeVisual>(engine::Shape::Capsule, Vec3(0.7f, 1.8f, 0.7f),
                                                   Vec4(0.8f, 0.25f, 0.2f, 1));
    v->center = Vec3(0, 0.9f, 0);
    t->AddComponent<DamageDummy>();
    if (!first) first = t;
  }
  for (const city::TargetBoard& b : city::TheCity().targetBoards) {
    GameObject* board = SolidBox(world, nullptr, "TargetBoard_" + std::to_string(++n),
                                 b.center + Vec3(0, b.size.y / 2, 0), b.size, Vec4(0.9f, 0.85f, 0.7f, 1));
    board->SetTag("Enemy");
    auto* dummy = board->AddComponent<DamageDummy>();
    dummy->maxHealth = dummy->health = 1000;
    if (!first) first = board;
  }
  return first;
}

// The test walker's route (AIPlTest): a square by the first spawn point; the last child is the
// route's end marker and never a target.
GameObject* BuildTestWalkerRoute(engine::World& world) {
  GameObject* route = world.CreateObject("AITest");
  const Vec3 start = city::TheCity().spawnPoints.front();
  const Vec3 corners[] = {{4, 0, 0}, {4, 0, 8}, {-4, 0, 8}, {-4, 0, 0}, {0, 0, 0}};
  int n = 0;
  for (const Vec3& c : corners) {
    world.CreateObject("PointMoveAI_" + std::to_string(++n), route)->transform().SetPosition(start + c);
  }
  return route;
}

void BuildMapScene(engine::World& world) {
  GameObject* sun = world.CreateObject("Directional Light");
  sun->transform().SetRotation(engine::Euler(50, -30, 0));
  sun->AddComponent<engine::Light>();
  GameObject* rig = BuildCameraRig(world);
  BuildCity(world);
  BuildSpawnPoints(world);
  BuildTestTargets(world);
  BuildTestWalkerRoute(world);
  // The HUD joins the rig once the respawn points it uses exist.
  UI_element* hud = BuildHud(world, rig);
  // The skid-mark drawer the cars of other players mark the road with (and copy tyre smoke from).
  engine::SkidMarks* skids = BuildSkidmarks(world);
  if (hud) hud->_Skidmarks = skids;
  // The missions join the rig beside the HUD, whose canvas holds their two lines.
  BuildMissions(world, rig);
  // The shop fills the HUD's shop panel.
  if (hud) BuildShop(world, *hud);
  // The vehicle switch finds the HUD's panels and buttons under the rig.
  rig->AddComponent<SwitchingVP>();
  // New players appear at the first respawn point, on the city's ground.
  if (auto* net = world.GetSystem<engine::net::NetSystem>()) {
    net->playerSpawnPosition = city::TheCity().spawnPoints.front() + Vec3(0, 0.1f, 0);
  }
}

}  // namespace game
