#pragma once
// Templates and assets of the weapons and shot effects:
//   "PrefWeapons/weapon_<t>_<n>"   one per catalogue entry (assets/weapons.json)
//   "PrefWeapons/Rocket"           the launcher's rocket (sorts before the weapons in the folder)
//   "PrefEffects/TrailBullet"      bullet trail
//   "PrefEffects/BulletHolesMetal" bullet hole decal
// and the sounds and sprites the person and its weapons load by resource path.
#include <vector>

namespace engine {
class World;
}

namespace game {

struct WeaponSpec;

// Registers one weapon template per entry (the game passes GameWeaponCatalogue()).
void RegisterWeaponTemplates(engine::World& world, const std::vector<WeaponSpec>& catalogue);
void RegisterRocketTemplate(engine::World& world);
void RegisterEffectTemplates(engine::World& world);
// Sounds ("Sound/...") and sprites ("Sprites/...", "Icons/Weapons/...") as named assets.
void RegisterPersonAssets(engine::World& world, const std::vector<WeaponSpec>& catalogue);

// All of the above with the game's catalogue.
void RegisterWeaponContent(engine::World& world);

}  // namespace game
