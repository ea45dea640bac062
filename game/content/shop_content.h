#pragma once
// The shop's templates and assets:
//   "ShopOther/Item_1"                 the medicine kit: ShopItempOther (price, icon, MaxItem) and
//                                      its model, which the shop also shows on its stand
//   "ShopSubject/Shop_weapon_<t>_<n>"  a weapon's stand model: the weapon's own model, larger,
//                                      centred on the stand and without its weapon record
//   "Sound/Shop/..."                   the shop's three sounds
//   sprites of the kit's icon and of the two figure pictures
// The car stand models "ShopSubject/Shop_Car_<n>" come with the cars.
namespace engine {
class World;
}

namespace game {

inline constexpr int kMedicalKitPrice = 300;
inline constexpr int kMedicalKitMax = 5;

void RegisterShopContent(engine::World& world);

}  // namespace game
