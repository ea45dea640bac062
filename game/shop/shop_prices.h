#pragma once
// The shop's derived prices and the ammunition button's suffix. Whole-number divisions: the
// fraction is dropped, so a weapon of 19 sells its ammunition for 0.
#include <string>

namespace game {

inline constexpr int kRoundsPerPurchase = 50;

inline int PriceRounds(int weaponPrice) { return weaponPrice / 20; }
inline int PriceDelivery(int vehiclePrice) { return vehiclePrice / 25; }
// " +50" when the maximum stock is above 50, else " +" and the maximum.
inline std::string AmmunitionSuffix(int maxRounds) {
  return maxRounds > kRoundsPerPurchase ? " +50" : " +" + std::to_string(maxRounds);
}

}  // namespace game
