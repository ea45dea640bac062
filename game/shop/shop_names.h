#pragma once
// Object names of the shop's scene elements that scripts press and dumps name:
//   ButtonTypeObject_<c>   the category entries 0..6 (0..4 weapon types, 5 cars, 6 other)
//   CellWeapon_<t>_<n>, CellCar_<n>, CellItem_<n>   the item cells
//   ButtonUse              the action button
#include <string>

#include "game/shop/shop_catalogue.h"

namespace game {

std::string ShopCategoryButtonName(int category);
std::string ShopCellName(const ShopEntry& e);
// A figure in plain decimal: whole numbers without a point, others with up to six digits.
std::string ShopFigure(float v);

}  // namespace game
