// The player template (see player_template.h for its shape).
#include "game/content/player_template.h"

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/net_identity.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/ragdoll_switch.h"
#include "engine/physics/rigid_body.h"
#include "engine/visual/figure.h"
#include "engine/visual/name_plate.h"
#include "engine/visual/shape_visual.h"
#include "game/character/ai_pl_test.h"
#include "game/character/controller_button.h"
#include "game/character/look_at.h"
#include "game/character/player_controller.h"
#include "game/net/sync_player.h"
#include "game/net/sync_player_hp.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec3;
using engine::Vec4;
namespace layer = engine::physics::layer;

const Vec4 kSkin{0.85f, 0.68f, 0.55f, 1};
const Vec4 kShirt{0.2f, 0.35f, 0.7f, 1};
const Vec4 kTrousers{0.18f, 0.18f, 0.22f, 1};

// A limb of the ragdoll: a kinematic body while animated (the switch makes it dynamic).
GameObject* Limb(engine::World& world, const char* name, GameObject* parent, Vec3 localPos, float mass) {
  GameObject* o = world.CreateObject(name, parent);
  o->transform().SetLocalPosition(localPos);
  o->SetTag("Player");
  o->SetLayer(layer::Ragdoll);
  auto* body = o->AddComponent<engine::RigidBody>();
  body->SetMass(mass);
  body->SetKinematic(true);
  return o;
}

void Box(GameObject* o, Vec3 size, Vec3 centre, Vec4 colour) {
  auto* c = o->AddComponent<engine::BoxCollider>();
  c->SetSize(size);
  c->SetCenter(centre);
  auto* v = o->AddComponent<engine::ShapeVisual>(engine::Shape::Box, size, colour);
  v->center = centre;
}

void Leg(engine::World& world, const char* name, GameObject* hips, float side) {
  GameObject* leg = Limb(world, name, hips, Vec3(side, -0.05f, 0), 8);
  auto* c = leg->AddComponent<engine::CapsuleCollider>();
  c->SetRadius(0.08f);
  c->SetHeight(0.85f);
  c->SetCenter(Vec3(0, -0.42f, 0));
  auto* v = leg->AddComponent<engine::ShapeVisual>(engine::Shape::Capsule, Vec3(0.16f, 0.85f, 0.16f), kTrousers);
  v->center = Vec3(0, -0.42f, 0);
}

// The person's state machine: the names the character drives. Layer 0 moves and takes hits, layer
// 1 holds the fist poses and layer 2 the weapon poses; the base layer asks for the IK pass.
const engine::AnimatorController& PersonAnimator() {
  static const engine::AnimatorController controller = [] {
    engine::AnimatorController c;
    c.Float("speedPercent").Float("speedCrouch").Float("BendJump");
    c.Int("FightAttack").Int("WeaponId");
    c.Bool("Aim").Bool("WeaponReload");
    c.AddLayer("Base Layer", 1, true)
        .State("Blend Move", 1, true)
        .State("PlayerHit", 0.6f, false)
        .State("DrivingCarIdle", 1, true);
    c.AddLayer("Fists", 0).State("FistGuard", 1, true);
    c.AddLayer("Weapon", 0)
        .State("WeaponIdle", 1, true)
        .State("PumpShoot", 0.5f, false)
        .State("RifleShot", 0.15f, false);
    return c;
  }();
  return controller;
}

// Shows the person as an animated figure while the animator drives it, and as the ragdoll's own
// limbs where physics lays them while the ragdoll is on: the figure cannot follow the limbs, and the
// limbs do not walk.
class BodyLook : public engine::Component {
 public:
  engine::Ref<engine::RagdollSwitch> ragdoll;
  engine::Ref<GameObject> figure;
  std::vector<engine::Ref<engine::ShapeVisual>> limbShapes;

  void Start() override { Apply(false); }
  void LateUpdate() override {
    bool on = ragdoll && ragdoll->isRagdoll();
    if (on != shown_) Apply(on);
  }

 private:
  void Apply(bool on) {
    shown_ = on;
    if (figure) figure->SetActive(!on);
    for (auto& v : limbShapes) {
      if (v) v->SetEnabled(on);
    }
  }
  bool shown_ = false;
};

}  // namespace

GameObject* BuildPlayer(engine::World& world, const PlayerBuildOptions& options) {
  GameObject* root = world.CreateObject("Player");
  root->SetTag("Player");
  root->SetLayer(layer::LocalPlayer);

  root->AddComponent<engine::Animator>(PersonAnimator());
  auto* mover = root->AddComponent<engine::CharacterController>();
  mover->SetRadius(0.3f);
  mover->SetHeight(1.8f);
  mover->SetCenter(Vec3(0, 0.9f, 0));

  // Ragdoll: hips, spine with head and weapon hand, two legs.
  GameObject* hips = Limb(world, "Hips", root, Vec3(0, 0.95f, 0), 15);
  Box(hips, Vec3(0.34f, 0.22f, 0.2f), Vec3(0), kTrousers);
  GameObject* spine = Limb(world, "BoneAbdomen", hips, Vec3(0, 0.12f, 0), 15);
  Box(spine, Vec3(0.4f, 0.46f, 0.22f), Vec3(0, 0.24f, 0), kShirt);
  GameObject* head = Limb(world, "Head", spine, Vec3(0, 0.6f, 0), 5);
  auto* skull = head->AddComponent<engine::SphereCollider>();
  skull->SetRadius(0.12f);
  head->AddComponent<engine::ShapeVisual>(engine::Shape::Sphere, Vec3(0.24f), kSkin);
  GameObject* hand = world.CreateObject("RightHand", spine);
  hand->SetLayer(layer::Ragdoll);
  hand->transform().SetLocalPosition(Vec3(0.22f, 0.3f, 0.3f));
  Leg(world, "LeftUpLeg", hips, -0.1f);
  Leg(world, "RightUpLeg", hips, 0.1f);

  auto* ragdoll = root->AddComponent<engine::RagdollSwitch>();
  ragdoll->hips = hips->GetComponent<engine::RigidBody>();

  // What others see: a jointed figure posed from the animator (engine/visual/figure.h).
  GameObject* figure = world.CreateObject("Figure", root);
  auto* fig = figure->AddComponent<engine::Figure>();
  fig->shirtColor = kShirt;
  fig->trouserColor = kTrousers;
  fig->skinColor = kSkin;
  auto* look = root->AddComponent<BodyLook>();
  look->ragdoll = ragdoll;
  look->figure = figure;
  for (GameObject* limb : {hips, spine, head}) {
    for (auto* v : limb->GetComponents<engine::ShapeVisual>()) look->limbShapes.push_back(v);
  }
  for (const char* leg : {"LeftUpLeg", "RightUpLeg"}) {
    if (engine::Transform* t = hips->transform().Find(leg)) {
      for (auto* v : t->gameObject()->GetComponents<engine::ShapeVisual>()) look->limbShapes.push_back(v);
    }
  }

  GameObject* pointCam = world.CreateObject("PointCam", root);
  // At the hips: the camera rig rides 1.5 m above it (0.35 while aiming), which puts the camera
  // just over the head on foot and at chest height, close behind, when a weapon is raised.
  pointCam->transform().SetLocalPosition(Vec3(0, 0.9f, 0));

  GameObject* plate = world.CreateObject("NamePlate", root);
  plate->transform().SetLocalPosition(Vec3(0, 2.1f, 0));
  auto* namePlate = plate->AddComponent<engine::NamePlate>();
  namePlate->heightOffset = 0;
  namePlate->fill = 1;
  // The plate's name, health bar and fading; people (this one included) never block its view.
  auto* plateLook = plate->AddComponent<Look_at>();
  plateLook->pointStartRay = plate;
  plateLook->layer = engine::physics::kDefaultQueryMask &
                     ~(engine::physics::LayerBit(layer::LocalPlayer) | engine::physics::LayerBit(layer::RemotePlayer) |
                       engine::physics::LayerBit(layer::Ragdoll));

  // Body sounds (steps, blows, weapon change) and the weapon's own source, both heard in 3D.
  auto source = [&](const char* name) {
    GameObject* o = world.CreateObject(name, root);
    o->transform().SetLocalPosition(Vec3(0, 1, 0));
    auto* s = o->AddComponent<engine::AudioSource>();
    s->spatialBlend = 1;
    s->minDistance = 2;
    s->maxDistance = 60;
    return s;
  };
  engine::AudioSource* bodySounds = source("PlayerAction");
  engine::AudioSource* weaponSounds = source("AudioWeapon");

  auto* pc = root->AddComponent<PlayerController>();
  pc->PlayerAction = bodySounds;
  pc->AudioWeapon = weaponSounds;
  pc->RigidPlayerMesh = hips->GetComponent<engine::RigidBody>();
  pc->PointCam = pointCam;
  pc->WeaponBone = hand;
  pc->BoneAbdomen = spine;
  pc->SndHitPlayer = {"Sound/Player/SndHitPlayer1", "Sound/Player/SndHitPlayer2", "Sound/Player/SndHitPlayer3"};
  // Everything but the person's own capsule (and what ignores rays).
  pc->masklayer = engine::physics::kDefaultQueryMask & ~engine::physics::LayerBit(layer::LocalPlayer);
  root->AddComponent<ControllerButton>();
  // The developers' test walker, off: switched on in the editor it walks the "AITest" route.
  root->AddComponent<AIPlTest>();

  if (options.networked) {
    auto* identity = root->AddComponent<engine::net::NetworkIdentity>();
    identity->assetPath = std::string(kPlayerTemplatePath);
    root->AddComponent<SyncPlayer>();
    root->AddComponent<SyncPlayerHP>();
  }
  return root;
}

void RegisterPlayerTemplate(engine::World& world) {
  world.resources().RegisterTemplate(std::string(kPlayerTemplatePath),
                                     [](engine::World& w) { return BuildPlayer(w); });
}

}  // namespace game
