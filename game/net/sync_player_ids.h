#pragma once
// The fixed identifiers of the networked player's commands and remote calls. They are part of
// the protocol: every peer must use the same numbers.
#include <cstdint>

namespace game::sync_player_ids {

// Commands, client -> server.
inline constexpr uint32_t CmdCreateCar = 0xdbfbc9dc;
inline constexpr uint32_t CmdActiveRagdoll = 0xcfe93821;
inline constexpr uint32_t CmdRespawnPlayer = 0x9fc6b8cd;
inline constexpr uint32_t CmdSyncPlayerName = 0xb69e53e3;
inline constexpr uint32_t CmdChangeIdWeapon = 0x7c0574c3;
inline constexpr uint32_t CmdChangeIdTypeGun = 0x88e529df;
inline constexpr uint32_t CmdChangeIdGun = 0x875437f9;
inline constexpr uint32_t CmdPlayerShot = 0xced45157;
inline constexpr uint32_t CmdVehicleShot = 0xf7c6a3ea;
inline constexpr uint32_t CmdWFXAudioWeapon = 0x0c4a0425;
inline constexpr uint32_t CmdFireBazooka = 0xc28aae5f;
inline constexpr uint32_t CmdBoneAbdomenX = 0xc3b4676e;
inline constexpr uint32_t CmdBoneAbdomenY = 0xc3b4676f;
inline constexpr uint32_t CmdPointLookWeaponPosition = 0xb64fa738;
inline constexpr uint32_t CmdProvidePositionToServer = 0xb0ee7c4c;
inline constexpr uint32_t CmdProvideRotationToServer = 0xe1d7cda1;
inline constexpr uint32_t CmdSendMessage = 0x1465fb03;

// Remote calls, server -> every client.
inline constexpr uint32_t RpcWFXAudioWeapon = 0xb749b97b;
inline constexpr uint32_t RpcFireBazooka = 0x5758e8c9;
inline constexpr uint32_t RpcSend = 0x40beed3a;

}  // namespace game::sync_player_ids
