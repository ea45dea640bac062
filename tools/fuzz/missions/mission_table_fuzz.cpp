// Any bytes as a mission table: the parser reports what it could not read and always returns
// values inside the table's bounds. Never a crash or an exception.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/missions/mission_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const game::MissionTable t =
      game::ParseMissionTable(std::string_view(reinterpret_cast<const char*>(data), size));
  auto time = [](float s, float lo) { return std::isfinite(s) && s >= lo && s <= 3600; };
  if (!time(t.parcels.StartTime, 1) || !time(t.parcels.AddTime, 0) || !time(t.point.StartTime, 1) ||
      !time(t.gang.TimeSearchEnemy, 1) || !time(t.gang.TimeDestroyTask, 1)) {
    std::abort();
  }
  if (t.parcels.AddMoney < 0 || t.point.AddMoney < 0 || t.parcels.MustCollectedBox < 1 || t.gang.MustEnemy < 1 ||
      t.training.HPDummy < 1 || t.fight.HPEnemy < 1) {
    std::abort();
  }
  for (const auto& e : t.errors) {
    if (e.empty()) std::abort();
  }
  return 0;
}
