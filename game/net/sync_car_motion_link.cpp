/*
 * Answers the wheels' motion questions from the SyncCar that Awake finds on the same object, with
 * fixed fallbacks while there is none.
 */
#include "game/net/sync_car_motion_link.h"

#include "engine/core/game_object.h"
#include "game/net/sync_car.h"
#include "game/net/sync_vehicle_hp.h"

namespace game {

void SyncCarMotion::Awake() { car_ = gameObject()->GetComponent<SyncCar>(); }

int32_t SyncCarMotion::RotCar() const { return car_ ? car_->RotCar : 0; }
float SyncCarMotion::SyncSpeedCar() const { return car_ ? car_->SyncSpeedCar.value() : 0.0f; }
float SyncCarMotion::speedVehicle() const { return car_ ? car_->speedVehicle : 0.0f; }
int32_t SyncCarMotion::DirMoveCar() const { return car_ ? car_->DirMoveCar : 1; }

// No car or no health component gives 1, so neither case reads as zero health.
int32_t SyncCarMotion::VehicleHP() const {
  const SyncVehicleHP* hp = car_ ? car_->_SyncVehicleHP.Get() : nullptr;
  return hp ? hp->CurrentHP.value() : 1;
}

}  // namespace game
