/*
 * Builds what the shop puts on its stand and registers it with the sounds and pictures the shop
 * needs. The medical kit and the cars are put together from coloured shapes, while a weapon's
 * model is made from the weapon's own template and stripped down. RegisterShopContent ties each
 * builder to the path that the ShopItemPreview, ShopWeaponPreview or ShopVehiclePreview helper
 * gives for its type, number or id. The weapon templates must therefore exist by the time a
 * weapon's stand model is built.
 */
#include "game/content/shop_content.h"

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/sprite.h"
#include "engine/visual/particle_effect.h"
#include "engine/visual/shape_visual.h"
#include "game/content/car_templates.h"
#include "game/foundation/weapon_catalogue.h"
#include "game/foundation/weapon_code.h"
#include "game/foundation/weapon_parameters.h"
#include "game/shop/shop_catalogue.h"
#include "game/shop/shop_item_other.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Vec3;
using engine::Vec4;

// Used for both the model's scale and its centring shift, which must agree or the weapon drifts
// off the middle of the stand.
constexpr float kWeaponStandScale = 2.6f;

// Adds one coloured shape as a new child of parent. The position is local to parent, so a scale
// set on the parent shrinks or enlarges sizes and gaps together.
void Piece(engine::World& w, GameObject* parent, const char* name, engine::Shape shape, Vec3 size, Vec3 at, Vec4 color) {
  GameObject* o = w.CreateObject(name, parent);
  o->transform().SetLocalPosition(at);
  o->AddComponent<engine::ShapeVisual>(shape, size, color);
}

// A red case with a white cross on both faces and a handle.
GameObject* BuildMedicalKit(engine::World& w) {
  GameObject* root = w.CreateObject("Item_1");
  auto* item = root->AddComponent<ShopItempOther>();
  item->ItemType = TypeItemp::Medical;
  item->Price = kMedicalKitPrice;
  // Same path and size as the sprite registered in RegisterShopContent; keep the two alike.
  item->Icon = engine::Sprite{"Icons/Items/MedicalKit", {256, 128}};
  item->MaxItem = kMedicalKitMax;
  const Vec4 red(0.78f, 0.1f, 0.1f, 1), white(0.95f, 0.95f, 0.95f, 1);
  Piece(w, root, "Case", engine::Shape::Box, Vec3(1.2f, 0.85f, 0.4f), Vec3(0), red);
  // The case is 0.4 deep, so its faces lie at z = -0.2 and 0.2. A bar 0.02 thick centred at 0.205
  // runs from 0.195 to 0.215: slightly sunk into the case, with its front clear of the red face.
  for (float z : {-0.205f, 0.205f}) {
    Piece(w, root, "CrossUp", engine::Shape::Box, Vec3(0.16f, 0.55f, 0.02f), Vec3(0, 0, z), white);
    Piece(w, root, "CrossAcross", engine::Shape::Box, Vec3(0.55f, 0.16f, 0.02f), Vec3(0, 0, z), white);
  }
  Piece(w, root, "Handle", engine::Shape::Box, Vec3(0.45f, 0.08f, 0.12f), Vec3(0, 0.5f, 0), Vec4(0.2f, 0.2f, 0.2f, 1));
  return root;
}

// The weapon's own model, larger and centred, with nothing of the weapon but its shapes.
GameObject* BuildWeaponStandModel(engine::World& w, const WeaponSpec& spec) {
  GameObject* root = w.CreateObject("Shop_weapon_" + std::to_string(spec.type) + "_" + std::to_string(spec.number));
  GameObject* model = w.Instantiate(WeaponTemplatePath(spec.type, spec.number));
  // Without a weapon template the caller still gets a named, empty stand object rather than null.
  if (!model) return root;
  // The stand shows a picture of the weapon, not a usable one, so its record and effects go. Only
  // these components are destroyed; the objects that held them, such as the muzzle point, stay.
  if (auto* record = model->GetComponent<WeaponParameters>()) w.Destroy(record);
  for (auto* fx : model->GetComponentsInChildren<engine::ParticleEffect>(true)) w.Destroy(fx);
  model->transform().SetParent(&root->transform(), false);
  // A weapon's origin is at its grip and the barrel runs along +z, so moving back by half the
  // length roughly centres it. The shift is in the root's space, which the model's scale does not
  // touch, hence the extra factor: a length of 1 gives -1.3.
  model->transform().SetLocalPosition(Vec3(0, 0, -spec.length * 0.5f * kWeaponStandScale));
  model->transform().SetLocalScale(Vec3(kWeaponStandScale));
  return root;
}

// A car's stand model: its body, cabin and wheels in its paint, small enough for the stand.
GameObject* BuildCarStandModel(engine::World& w, const CarModel& m) {
  constexpr float kScale = 0.55f;
  GameObject* root = w.CreateObject("Shop_Car_" + std::to_string(m.id));
  GameObject* model = w.CreateObject("Model", root);
  model->transform().SetLocalScale(Vec3(kScale));
  const Vec4 paint(m.r, m.g, m.b, 1);
  // Lower half body, upper half cabin, all lowered by 0.45. For a height of 1.4 the body spans y
  // from -0.11 to 0.59 and the cabin from 0.59 to 1.29, while the wheels, centred at -0.11, reach
  // down to -0.45. The model's scale then shrinks all of it by 0.55.
  const float bodyH = m.height * 0.5f, wheelR = 0.34f;
  Piece(w, model, "Body", engine::Shape::Box, Vec3(m.width, bodyH, m.length), Vec3(0, wheelR + bodyH / 2 - 0.45f, 0),
        paint);
  Piece(w, model, "Cabin", engine::Shape::Box, Vec3(m.width * 0.86f, m.height - bodyH, m.length * 0.45f),
        Vec3(0, wheelR + bodyH + (m.height - bodyH) / 2 - 0.45f, -m.length * 0.05f), paint * Vec4(0.8f, 0.8f, 0.8f, 1));
  for (float x : {-1.0f, 1.0f}) {
    for (float z : {-1.0f, 1.0f}) {
      GameObject* wheel = w.CreateObject("Wheel", model);
      // Wheels sit on the body's side planes, at 0.32 of the length either way from the middle: a
      // car 4 long has them at z = -1.28 and 1.28.
      wheel->transform().SetLocalPosition(Vec3(x * m.width / 2, wheelR - 0.45f, z * m.length * 0.32f));
      auto* v = wheel->AddComponent<engine::ShapeVisual>(engine::Shape::Cylinder, Vec3(wheelR * 2, 0.25f, wheelR * 2),
                                                         Vec4(0.08f, 0.08f, 0.08f, 1));
      // The cylinder's axis is y, its 0.25 side; the turn about z lays that axle across the car.
      v->rotation = engine::Euler(0, 0, 90);
    }
  }
  return root;
}

}  // namespace

void RegisterShopContent(engine::World& world) {
  engine::Resources& res = world.resources();
  res.RegisterTemplate(ShopItemPreview(1), BuildMedicalKit);
  for (const WeaponSpec& spec : GameWeaponCatalogue()) {
    // The builder keeps its own copy of the spec, so it does not depend on the loop variable or
    // the catalogue entry later.
    res.RegisterTemplate(ShopWeaponPreview(spec.type, spec.number),
                         [spec](engine::World& w) { return BuildWeaponStandModel(w, spec); });
  }
  for (const CarModel& m : CarModels()) {
    res.RegisterTemplate(ShopVehiclePreview(m.id), [m](engine::World& w) { return BuildCarStandModel(w, m); });
    // One text serves as asset name and sprite name: id 3 gives "Icons/Vehicles/Car_3".
    std::string icon = "Icons/Vehicles/Car_" + std::to_string(m.id);
    engine::RegisterSprite(res, icon, engine::Sprite{icon, {256, 128}});
  }
  engine::RegisterAudioClip(res, "Sound/Shop/SndSlider", 0.1f);
  engine::RegisterAudioClip(res, "Sound/Shop/SndBuyItem", 0.6f);
  engine::RegisterAudioClip(res, "Sound/Shop/SndNoMoney", 0.5f);
  engine::RegisterSprite(res, "Icons/Items/MedicalKit", engine::Sprite{"Icons/Items/MedicalKit", {256, 128}});
  engine::RegisterSprite(res, "Icons/Shop/IconParametrsWeapon", engine::Sprite{"Icons/Shop/IconParametrsWeapon", {48, 150}});
  engine::RegisterSprite(res, "Icons/Shop/IconParametrsVehicle",
                         engine::Sprite{"Icons/Shop/IconParametrsVehicle", {48, 150}});
}

}  // namespace game
