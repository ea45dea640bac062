#pragma once
// SyncVehicleHP: a vehicle's health, decided on the server and carried to every peer.
//
// Contract:
// - CurrentHP is the one synchronised variable (dirty bit 1), clamped at 0 from below. There is
//   no upper clamp: a negative amount (a repair) may raise it above the armour value.
// - TakeDamage and SetDefaults are server only (a warning and nothing else elsewhere).
// - SetDefaults sets MaxHP and CurrentHP to the vehicle model's armour value; Start calls it.
// - Wire form: the one of SyncPlayerHP (sync_player_hp.h).
// - Requests from the network (CmdVehicleShot on a player or a vehicle) pass AcceptVehicleDamage
//   first: the game itself only ever asks for 0 to kMaxVehicleDamage (shots, rockets, blasts, the
//   shop's 99999 that removes a player's previous car), so anything else is a forged request and
//   is dropped with one log line. TakeDamage itself applies any amount.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/net/net_behaviour.h"

namespace game {

// The largest damage the game sends to a vehicle: the shop's removal of the previous car.
inline constexpr int32_t kMaxVehicleDamage = 99999;
// Whether a damage request from the network may reach a vehicle; logs the ones that may not.
bool AcceptVehicleDamage(const std::string& vehicleId, int32_t damage);

class SyncVehicleHP : public engine::net::NetworkBehaviour {
 public:
  static constexpr uint32_t kDirtyCurrentHP = 1;

  SyncVehicleHP();

  int32_t MaxHP = 100;
  engine::net::SyncVar<int32_t> CurrentHP{this, 0};
  // The model's armour value: armorSource when set, else the Armor of the drivetrain on the
  // vehicle (its root or below), else the Armor field here.
  std::function<int32_t()> armorSource;
  int32_t Armor = 100;
  int32_t ArmorValue() const;

  void TakeDamage(int32_t _amount);
  void SetDefaults();

  bool OnSerialize(engine::net::NetWriter& writer, bool initialState) override;
  void OnDeserialize(engine::net::NetReader& reader, bool initialState) override;

  void Start() override;
};

}  // namespace game
