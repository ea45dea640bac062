// SyncPlayer: being run over. The local player is knocked over by a car that touches it at a speed
// measure above 5; the request names the player itself, so the server leaves its health alone.
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "game/character/player_controller.h"
#include "game/net/sync_car.h"
#include "game/net/sync_player.h"

namespace game {

namespace {
constexpr float kReach = 1;        // radius of the sphere about the player
constexpr uint32_t kCarLayers = 4608;  // layers 9 and 12: this device's cars and the others'
constexpr float kKnockOverAbove = 5;
constexpr int kMaxRunOverDamage = 50;
}  // namespace

void SyncPlayer::DetectVehicles() {
  if (SyncActiveRagdoll.value() || PlayerDieTemp) return;
  const auto* mover = gameObject()->GetComponent<engine::CharacterController>();
  if (!mover || !mover->enabled()) return;  // seated in a car, or lying as a ragdoll
  engine::RaycastHit hit;
  if (!engine::Physics::SphereCast(world(), transform().position(), kReach, transform().up(), hit, 0, kCarLayers)) return;
  SyncCar* remembered = SyncCarVehicle.Get();
  if (!remembered) {
    // The first check with a hit notes the car; the next one judges its speed.
    engine::Transform* t = hit.transform();
    SyncCarVehicle = t ? t->gameObject()->GetComponentInParent<SyncCar>() : nullptr;
    return;
  }
  if (remembered->speedVehicle > kKnockOverAbove) {
    if (_PlayerController && !_PlayerController->Ragdolled()) _PlayerController->TakeOnOffRagdoll(true);
    CallCmdPlayerShot(PlayerEntityName(), std::min(static_cast<int>(remembered->speedVehicle), kMaxRunOverDamage));
  }
  SyncCarVehicle = nullptr;
}

}  // namespace game
