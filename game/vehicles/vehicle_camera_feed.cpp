/*
 * Finds the vehicle's descriptor and drivetrain once in Awake and reads them afresh in each
 * getter, so answers follow the vehicle's current state and a missing component reads as false or
 * zero.
 */
#include "game/vehicles/vehicle_camera_feed.h"

#include "engine/core/game_object.h"
#include "engine/vehicle/drivetrain.h"
#include "game/vehicles/vehicle_info.h"

namespace game {

void VehicleInfoCameraFeed::Awake() {
  info_ = gameObject()->GetComponent<VehicleInfo>();
  drivetrain_ = gameObject()->GetComponent<engine::Drivetrain>();
}

bool VehicleInfoCameraFeed::UseVehiclePlayer() const { return info_ && info_->UseVehiclePlayer; }
int VehicleInfoCameraFeed::SpeedCar() const { return drivetrain_ ? drivetrain_->speed_car : 0; }
float VehicleInfoCameraFeed::Rpm() const { return drivetrain_ ? drivetrain_->rpm : 0.0f; }
float VehicleInfoCameraFeed::SteeringAngle() const { return info_ ? info_->angle : 0.0f; }

}  // namespace game
