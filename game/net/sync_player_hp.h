#pragma once
// SyncPlayerHP: a player's health, decided on the server and carried to every peer.
//
// Contract:
// - CurrentHP is the one synchronised variable (dirty bit 1). It is never negative: every write
//   is clamped at 0, and at MaxHP from above.
// - Only the server changes it: TakeDamage and SetDefaults log a warning and do nothing on a
//   process that runs no server.
// - TakeDamage applies an amount only when `fall` is set or the amount is the medicine request
//   -100 (which heals by 100); the caller decides `fall` (see SyncPlayer::CmdPlayerShot).
// - Wire form (same for SyncVehicleHP): initial = CurrentHP packed; delta = packed dirty mask,
//   then CurrentHP packed if bit 1 is set. A delta with no bit carries the mask alone and reports
//   no change. Clients assign the value directly; readers poll it. Sent at most every 0.2 s on
//   channel 0.
// - Start calls SetDefaults: full health on the server, a warning on a client (the value then
//   comes with the entity's initial state).
#include <cstdint>

#include "engine/core/ref.h"
#include "engine/net/net_behaviour.h"

namespace game {

class SyncPlayer;

// The health wire form, shared by players and vehicles. Write returns whether anything changed
// (always true for the initial form). Read returns false for a malformed form and then leaves
// `hp` untouched.
bool WriteHealthState(engine::net::NetWriter& w, int32_t hp, uint32_t dirtyBits, bool initialState);
bool ReadHealthState(engine::net::NetReader& r, bool initialState, int32_t& hp);

class SyncPlayerHP : public engine::net::NetworkBehaviour {
 public:
  static constexpr int32_t kMedicineAmount = -100;
  static constexpr uint32_t kDirtyCurrentHP = 1;

  SyncPlayerHP();

  int32_t MaxHP = 100;
  engine::net::SyncVar<int32_t> CurrentHP{this, 0};
  engine::Ref<SyncPlayer> syncPlayer;

  void TakeDamage(int32_t _amount, bool fall);
  void SetDefaults();

  bool OnSerialize(engine::net::NetWriter& writer, bool initialState) override;
  void OnDeserialize(engine::net::NetReader& reader, bool initialState) override;

  void Awake() override;
  void Start() override;
};

}  // namespace game
