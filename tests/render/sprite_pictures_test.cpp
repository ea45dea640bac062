// Every sprite the game names has a picture file where the window looks for it: the menu's and
// the map's images (inactive ones too, with the HUD and the shop), the registered sprite assets,
// the weapons' two icons, the cars' and the items' shop icons. A name without a file would be
// drawn as a bare shape, so each one missing is listed.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "game/content/car_templates.h"
#include "game/foundation/weapon_catalogue.h"
#include "game/shop/shop_catalogue.h"
#include "render/sprite_files.h"
#include "tests/render/game_content_world.h"

namespace {

void AddSceneSprites(const engine::World& world, std::set<std::string>& names) {
  for (engine::Image* img : world.FindObjectsOfType<engine::Image>(true)) {
    // A picture made at run time (a downloaded banner) carries its own pixels.
    if (!img->sprite.empty() && !img->sprite.picture) names.insert(img->sprite.name);
  }
}

std::set<std::string> EverySpriteTheGameNames() {
  render_test::GameContentWorld game;
  engine::World& world = game.world;
  std::set<std::string> names;
  for (const char* folder : {"Sprites", "Icons/Weapons", "Icons/Vehicles", "Icons/Items", "Icons/Shop"}) {
    for (const std::string& path : world.resources().List(folder)) {
      if (const engine::Sprite* s = engine::FindSprite(world.resources(), path)) names.insert(s->name);
    }
  }
  for (const game::WeaponSpec& spec : game::GameWeaponCatalogue()) {
    names.insert(spec.icon);
    names.insert(spec.icon + "Vector");
  }
  for (const game::ShopEntry& e : game::BuildShopCatalogue(world).entries) names.insert(e.icon.name);
  for (const game::CarModel& m : game::CarModels()) names.insert("Icons/Vehicles/Car_" + std::to_string(m.id));

  EXPECT_TRUE(game.Load("Menu"));
  AddSceneSprites(world, names);
  EXPECT_TRUE(game.Load("Map"));
  AddSceneSprites(world, names);
  names.erase("");
  return names;
}

TEST(SpritePictures, EverySpriteTheGameNamesHasAPicture) {
  engine::log::SetQuiet(true);
  const std::set<std::string> names = EverySpriteTheGameNames();
  engine::log::SetQuiet(false);
  // The kinds the game is known to name: a walk that finds none of them has missed its scenes.
  for (const char* known : {"SpriteIconWeaponHant", "SpriteButtonHitHant", "Sprites/JoystickRing",
                            "Sprites/SpriteBanerPlaceholder", "Icons/Items/MedicalKit", "Icons/Vehicles/Car_1"}) {
    EXPECT_TRUE(names.count(known)) << known << " was not found among the game's sprites";
  }
  EXPECT_GT(names.size(), 48u + 4u) << "the 24 weapons' two icons and the cars alone are more";
  const auto roots = render::DefaultSpriteRoots();
  std::string missing;
  for (const std::string& name : names) {
    if (!render::FindSpriteFile(roots, name)) missing += "\n  " + name;
  }
  EXPECT_TRUE(missing.empty()) << "sprites without a picture (add an SVG under assets/sprites/):" << missing;
}

}  // namespace
