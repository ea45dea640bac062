/*
 * Makes the object names of the shop's buttons and cells from category and entry numbers, and
 * formats figures for display.
 */
#include "game/shop/shop_names.h"

#include <cmath>
#include <cstdio>

namespace game {

std::string ShopCategoryButtonName(int category) { return "ButtonTypeObject_" + std::to_string(category); }

std::string ShopCellName(const ShopEntry& e) {
  switch (e.kind) {
    case ShopKind::Weapon: return "CellWeapon_" + std::to_string(e.category) + "_" + std::to_string(e.number);
    case ShopKind::Vehicle: return "CellCar_" + std::to_string(e.number);
    case ShopKind::Item: break;
  }
  return "CellItem_" + std::to_string(e.number);
}

std::string ShopFigure(float v) {
  if (!std::isfinite(v)) return "0";
  // The size limit keeps the cast within range. 12.0 gives "12", while 2.5 goes on to the %g
  // format and gives "2.5".
  if (v == std::trunc(v) && std::fabs(v) < 1e9f) return std::to_string(static_cast<long long>(v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

}  // namespace game
