/*
 * Goes through the catalogue once and corrects saved weapon stocks and item counts that lie
 * outside their limits, writing back only those that change.
 */
#include "game/shop/shop_saved_values.h"

#include <string>

#include "engine/core/log.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/foundation/weapon_code.h"
#include "game/shop/shop_catalogue.h"

namespace game {

namespace {

// Brings the saved value into [0, max] (max < 0: no upper bound); true when it was mended.
bool ClampKey(PlayerPrefs& prefs, const std::string& key, int max) {
  int v = prefs.GetInt(key);
  // With max 200, a saved 250 becomes 200, -3 becomes 0 and 120 stays as it is.
  int want = v < 0 ? 0 : (max >= 0 && v > max ? max : v);
  if (want == v) return false;
  prefs.SetInt(key, want);
  engine::log::Warning("shop: saved \"" + key + "\" was " + std::to_string(v) + ", set to " + std::to_string(want));
  return true;
}

}  // namespace

int CheckShopSavedValues(engine::World& world, const ShopCatalogue& catalogue) {
  PlayerPrefs& prefs = PlayerPrefs::Of(world);
  int mended = 0;
  for (const ShopEntry& e : catalogue.entries) {
    // Without data the maximum is still its default 0, and clamping to that would wipe the
    // player's saved stock.
    if (!e.hasData) continue;
    if (e.kind == ShopKind::Weapon) {
      mended += ClampKey(prefs, KeyWeaponTotalRounds(ShopWeaponCode(e.category, e.number)), e.maxRoundsTotal);
    } else if (e.kind == ShopKind::Item) {
      mended += ClampKey(prefs, KeyItemPurchased(e.number), e.maxItem);
    }
  }
  return mended;
}

}  // namespace game
