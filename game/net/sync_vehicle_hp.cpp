/*
 * Holds a vehicle's health as server-written state that is serialized to the other peers. Start
 * fills it from the armour value, and TakeDamage then moves it between 0 and the int32 maximum.
 * AcceptVehicleDamage is a separate range test that TakeDamage does not run itself, so a negative
 * amount passed there repairs.
 */
#include "game/net/sync_vehicle_hp.h"

#include <algorithm>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/vehicle/drivetrain.h"
#include "game/net/sync_player_hp.h"

namespace game {

bool AcceptVehicleDamage(const std::string& vehicleId, int32_t damage) {
  if (damage >= 0 && damage <= kMaxVehicleDamage) return true;
  engine::log::Warning("CmdVehicleShot: damage " + std::to_string(damage) + " to \"" + vehicleId +
                       "\" is outside 0.." + std::to_string(kMaxVehicleDamage) + "; dropped");
  return false;
}

SyncVehicleHP::SyncVehicleHP() {
  syncInterval = 0.2f;
  syncChannel = 0;
}

void SyncVehicleHP::TakeDamage(int32_t _amount) {
  if (!RequireServer("TakeDamage")) return;
  // No upper clamp by design (a repair may go above the armour); the 64-bit sum only keeps a huge
  // negative amount from wrapping around.
  int64_t hp = static_cast<int64_t>(CurrentHP.value()) - _amount;
  // Both bounds must be applied before the narrowing cast: 100 health less 130 gives -30, stored
  // as 0, while an amount of -50 gives 150.
  hp = std::min<int64_t>(hp, std::numeric_limits<int32_t>::max());
  hp = std::max<int64_t>(hp, 0);
  CurrentHP = static_cast<int32_t>(hp);
}

void SyncVehicleHP::SetDefaults() {
  if (!RequireServer("SetDefaults")) return;
  const int32_t armor = ArmorValue();
  MaxHP = armor;
  CurrentHP = std::max(armor, 0);
}

bool SyncVehicleHP::OnSerialize(engine::net::NetWriter& writer, bool initialState) {
  return WriteHealthState(writer, CurrentHP.value(), syncVarDirtyBits(), initialState);
}

void SyncVehicleHP::OnDeserialize(engine::net::NetReader& reader, bool initialState) {
  int32_t hp = CurrentHP.value();
  // A failed read leaves the previous health in place.
  if (!ReadHealthState(reader, initialState, hp)) return;
  CurrentHP = hp;
  ClearAllDirtyBits();
}

int32_t SyncVehicleHP::ArmorValue() const {
  // The first source present wins: the armorSource callback, then a drivetrain anywhere under the
  // root object, then this component's own Armor.
  if (armorSource) return armorSource();
  engine::GameObject* root = transform().root()->gameObject();
  if (auto* drivetrain = root->GetComponentInChildren<engine::Drivetrain>(true)) return drivetrain->Armor;
  return Armor;
}

void SyncVehicleHP::Start() { SetDefaults(); }

}  // namespace game
