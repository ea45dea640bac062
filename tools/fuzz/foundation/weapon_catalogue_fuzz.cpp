// Any bytes as a weapon catalogue file: the parser either refuses them with a message or returns
// entries that keep the catalogue's invariants. Never a crash or an exception.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/foundation/weapon_catalogue.h"
#include "game/foundation/weapon_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto parsed = game::ParseWeaponCatalogue(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!parsed) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  int last[game::kWeaponTypeCount] = {0, 0, 0, 0, 0};
  for (const game::WeaponSpec& w : *parsed) {
    if (w.type < 0 || w.type >= game::kWeaponTypeCount) std::abort();
    if (w.number != last[w.type] + 1 || w.number > 9) std::abort();
    last[w.type] = w.number;
    if (w.amount_rays < 1 || w.rounds_store < 1 || w.fire_rate <= 0) std::abort();
  }
  return 0;
}
