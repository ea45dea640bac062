#pragma once
// Saved values the shop cannot sell from as they stand, mended once when the catalogue is built,
// each with one log line naming the key: a weapon's stock above its maximum is lowered to the
// maximum, an item count above MaxItem lowered to MaxItem, a negative stock or count raised to 0.
// Everything else is read as it is: a negative balance buys nothing (every price is compared
// with it), a bought flag of a weapon or vehicle that is not in the catalogue is never read, and a
// flag other than 1 reads as not bought.
namespace engine {
class World;
}

namespace game {

struct ShopCatalogue;

// Returns how many keys were mended.
int CheckShopSavedValues(engine::World& world, const ShopCatalogue& catalogue);

}  // namespace game
