#pragma once
// The weapon catalogue as data: one entry per weapon asset, read from assets/weapons.json and
// turned into the templates "PrefWeapons/weapon_<type>_<number>" (game/content).
//
// File format: {"weapons": [ {entry}, ... ]}, each entry
//   "type"          "Pistol" | "TommyGun" | "Shotgun" | "MachineGun" | "Bazuka"
//   "name"          the member of the type's enumeration ("Glock17"); it gives the number
//   "price", "damage", "rounds_store", "max_rounds_total", "amount_rays"   integers
//   "fire_rate", "time_reload", "scatter"                                  numbers (seconds, tangent)
//   "two_handed"    true when the weapon has a left-hand grip point
//   "icon"          sprite name of the shop and HUD pictures
//   "sound_fire", "sound_reload"   resource paths of the sounds
//   "length", "color"   the model: barrel length in metres, [r, g, b] in 0..1 (optional)
//
// Parsing checks the invariants the game relies on and refuses the whole file otherwise, with a
// message that names the entry: entries of a type come in the order of the enumeration, numbered
// 1, 2, ... without gaps (so the asset number, the enumeration value and the shop's position agree),
// at most 9 per type (the selection value t * 10 + n must decode by division by 10), known names,
// and sane values (damage >= 0, fire rate > 0, magazine >= 1, 1 to 32 rays, ...).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace game {

struct WeaponSpec {
  int type = 0;
  int number = 0;
  std::string name;
  int price = 0;
  int damage = 0;
  float fire_rate = 0.1f;
  float time_reload = 1;
  int rounds_store = 1;
  int max_rounds_total = 0;
  float scatter = 0;
  int amount_rays = 1;
  bool two_handed = false;
  std::string icon;
  std::string sound_fire;
  std::string sound_reload;
  float length = 0.3f;
  engine::Vec3 color{0.15f, 0.15f, 0.16f};
};

// The entries in file order, or nothing (with *error set) when the text is not a valid catalogue.
std::optional<std::vector<WeaponSpec>> ParseWeaponCatalogue(std::string_view json, std::string* error = nullptr);

// The game's catalogue, assets/weapons.json, read and checked once. A missing or invalid file is
// logged as an error and gives an empty catalogue (the game then has fists only).
const std::vector<WeaponSpec>& GameWeaponCatalogue();
// Where that file is: the source tree's assets folder.
std::string GameWeaponCataloguePath();

}  // namespace game
