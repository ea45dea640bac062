#pragma once
// The fixed identifiers of the networked vehicle's commands and remote calls. They are part of
// the protocol: every peer must use the same numbers.
#include <cstdint>

namespace game::sync_car_ids {

// Commands, client -> server.
inline constexpr uint32_t CmdProvidePositionToServer = 0x78442b0f;  // channel 1
inline constexpr uint32_t CmdProvideRotationToServer = 0xa92d7c64;  // channel 1
inline constexpr uint32_t CmdGetInCar = 0xedc05d32;
inline constexpr uint32_t CmdGetOffCar = 0xd4271782;
inline constexpr uint32_t CmdVehicleShot = 0x27321f2d;
inline constexpr uint32_t CmdPlayerShot = 0x4c3ae1b4;

// Remote calls, server -> every client.
inline constexpr uint32_t RpcGetInCar = 0xeab04b08;
inline constexpr uint32_t RpcGetOffCar = 0x7534e46c;

}  // namespace game::sync_car_ids
