/*
 * Answers lookups between weapon types, member numbers and names from constant tables. A name's
 * position is its number, so the tables must keep the order of the enumerations in the header.
 * MembersOf picks the table of a type for both the count and the member lookup. The returned views
 * point at string literals and stay valid for the whole run.
 */
#include "game/foundation/weapon_types.h"

#include <array>

namespace game {

namespace {

constexpr std::array<std::string_view, kWeaponTypeCount> kTypeNames = {"Pistol", "TommyGun", "Shotgun",
                                                                      "MachineGun", "Bazuka"};

// Member names per type, index = number; index 0 is None.
constexpr std::string_view kPistols[] = {"None", "Glock17", "Colt_1911", "ColtPython", "DesertEagle",
                                         "Dartgun", "PinkAriesChargingRam", "TheAbsolver"};
// Inserting a name ahead of "Tec9" would move it from 2 to 3, away from the keys already saved
// under 2.
constexpr std::string_view kTommyGuns[] = {"None", "Mac11", "Tec9", "MP5", "DpSubmachineGun"};
constexpr std::string_view kShotguns[] = {"None", "Winchester1300", "Benelli_M1014", "ZX76Shotgun", "DpShotgun"};
constexpr std::string_view kMachineGuns[] = {"None", "UMP45", "M416", "K2", "CAR12", "K8Krukov", "G36k", "HMG"};
constexpr std::string_view kBazukas[] = {"None", "RPG7", "AT4"};

struct Members {
  const std::string_view* names;
  int count;  // including None
};

Members MembersOf(int type) {
  switch (type) {
    case 0: return {kPistols, static_cast<int>(std::size(kPistols))};
    case 1: return {kTommyGuns, static_cast<int>(std::size(kTommyGuns))};
    case 2: return {kShotguns, static_cast<int>(std::size(kShotguns))};
    case 3: return {kMachineGuns, static_cast<int>(std::size(kMachineGuns))};
    case 4: return {kBazukas, static_cast<int>(std::size(kBazukas))};
    // A count of 0 makes every number fail the range test in WeaponMemberName, so the null pointer
    // is never read.
    default: return {nullptr, 0};
  }
}

}  // namespace

int WeaponCountOfType(int type) {
  Members m = MembersOf(type);
  // Leaves out None: five TommyGun names give 4. An unknown type gives 0 instead of -1.
  return m.count > 0 ? m.count - 1 : 0;
}

std::string_view WeaponTypeName(int type) {
  if (type < 0 || type >= kWeaponTypeCount) return {};
  return kTypeNames[static_cast<size_t>(type)];
}

std::string_view WeaponMemberName(int type, int number) {
  Members m = MembersOf(type);
  if (number < 0 || number >= m.count) return {};
  return m.names[number];
}

// The match is exact, including case.
int WeaponTypeFromName(std::string_view name) {
  for (int t = 0; t < kWeaponTypeCount; ++t) {
    if (kTypeNames[static_cast<size_t>(t)] == name) return t;
  }
  return -1;
}

}  // namespace game
