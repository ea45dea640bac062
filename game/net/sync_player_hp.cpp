// SyncPlayerHP: taking damage and the defaults on the server, and the wire form of the health.
#include "game/net/sync_player_hp.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/net/sync_player.h"

namespace game {

SyncPlayerHP::SyncPlayerHP() {
  syncInterval = 0.2f;
  syncChannel = 0;
}

void SyncPlayerHP::TakeDamage(int32_t _amount, bool fall) {
  if (!RequireServer("TakeDamage")) return;
  // 64-bit so that a hostile amount (INT32_MIN from a crafted command) cannot overflow.
  int64_t hp = CurrentHP.value();
  if (_amount == kMedicineAmount || fall) hp -= _amount;
  hp = std::min<int64_t>(hp, MaxHP);
  hp = std::max<int64_t>(hp, 0);
  CurrentHP = static_cast<int32_t>(hp);
}

void SyncPlayerHP::SetDefaults() {
  if (!RequireServer("SetDefaults")) return;
  CurrentHP = std::max(MaxHP, 0);
}

bool SyncPlayerHP::OnSerialize(engine::net::NetWriter& writer, bool initialState) {
  return WriteHealthState(writer, CurrentHP.value(), syncVarDirtyBits(), initialState);
}

void SyncPlayerHP::OnDeserialize(engine::net::NetReader& reader, bool initialState) {
  int32_t hp = CurrentHP.value();
  if (!ReadHealthState(reader, initialState, hp)) return;
  // A plain assignment: clients have nothing to send, so the bit it marks is dropped again.
  CurrentHP = hp;
  ClearAllDirtyBits();
}

void SyncPlayerHP::Awake() { syncPlayer = gameObject()->GetComponent<SyncPlayer>(); }

void SyncPlayerHP::Start() { SetDefaults(); }

}  // namespace game
