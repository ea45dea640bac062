/*
 * Builds the composed preference keys: each public function hands its own prefix to one of the two
 * Compose helpers, which append a number or a weapon code. Nothing here reads or stores a
 * preference. The prefixes are part of the saved data, so changing one leaves the values saved
 * under the old key unread.
 */
#include "game/foundation/prefs_keys.h"

namespace game {
namespace {

// std::to_string adds no padding, so ("boxMoney_", 7) gives "boxMoney_7".
std::string Compose(std::string_view prefix, int n) {
  std::string key(prefix);
  key += std::to_string(n);
  return key;
}

std::string Compose(std::string_view prefix, std::string_view code) {
  std::string key(prefix);
  key += code;
  return key;
}

}  // namespace

std::string KeyWeaponsPurchased(std::string_view weaponCode) { return Compose("weaponsPurchased_", weaponCode); }
std::string KeyWeaponsBought(int slot) { return Compose("weapons_bought_", slot); }
std::string KeyWeaponTotalRounds(std::string_view weaponCode) { return Compose("weapon_total_rounds_", weaponCode); }
std::string KeyVehiclePurchased(int n) { return Compose("vehiclePurchased_", n); }
std::string KeyItemPurchased(int n) { return Compose("ItemPurchased_", n); }
std::string KeyBoxMoney(int boxId) { return Compose("boxMoney_", boxId); }
std::string KeyHostName(int i) { return Compose("hostName_", i); }
std::string KeyHostIPadres(int i) { return Compose("hostIPadres_", i); }
std::string KeyHostPort(int i) { return Compose("hostPort_", i); }
std::string KeyPlayerLimit(int i) { return Compose("playerLimit_", i); }
std::string KeyCurrentPlayer(int i) { return Compose("currentPlayer_", i); }
std::string KeyBuildVersion(int i) { return Compose("buildVersion_", i); }

}  // namespace game
