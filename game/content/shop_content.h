#pragma once
// The shop's templates and assets:
//   "ShopOther/Item_1"                 the medicine kit: ShopItempOther (price, icon, MaxItem) and
//                                      its model, which the shop also shows on its stand
//   "ShopSubject/Shop_weapon_<t>_<n>"  a weapon's stand model: the weapon's own model, larger,
//                                      centred on the stand and without its weapon record
//   "ShopSubject/Shop_Car_<n>"         a car's stand model, after the car's body, cabin and paint
//   "Sound/Shop/..."                   the shop's three sounds
//   sprites of the kit's and the cars' icons and of the two figure pictures
namespace engine {
class World;
}

namespace game {

inline constexpr int kMedicalKitPrice = 300;
inline constexpr int kMedicalKitMax = 5;

void RegisterShopContent(engine::World& world);

}  // namespace game
