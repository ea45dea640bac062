/*
 * Adjusts a vehicle camera's field of view and tilt from the figures its vehicle reports. Start
 * finds the camera and a VehicleCameraFeed on the root object, and Update reads that feed each
 * frame.
 */
#include "game/character/camera_view_vehicle.h"

#include "engine/core/game_object.h"
#include "engine/visual/camera.h"

namespace game {

float CameraViewVehicle::FieldOfView(float start, float speed, float rpm) {
  // Speed 50 adds 2.5 and 4750 rpm adds 5, so a start of 55 gives 62.5. Below 1000 rpm the clamp
  // keeps the second term at 0.
  const float bySpeed = engine::Clamp(speed / 100 * 5, 0, 5);
  const float byRpm = engine::Clamp((rpm - 1000) / 7500 * 10, 0, 10);
  return start + bySpeed + byRpm;
}

// Null when the component is gone or does not implement the feed, so callers must check.
VehicleCameraFeed* CameraViewVehicle::Feed() const { return dynamic_cast<VehicleCameraFeed*>(VehicleInfo_scr.Get()); }

void CameraViewVehicle::Start() {
  cameraTR = gameObject();
  carCamera = gameObject()->GetComponent<engine::Camera>();
  if (!carCamera) carCamera = gameObject()->GetComponentInChildren<engine::Camera>(true);
  engine::GameObject* root = transform().root()->gameObject();
  if (!VehicleInfo_scr) {
    for (auto& c : root->components()) {
      if (dynamic_cast<VehicleCameraFeed*>(c.get())) {
        VehicleInfo_scr = c.get();
        break;
      }
    }
  }
  if (!Drivetrain_scr) Drivetrain_scr = VehicleInfo_scr.Get();
  if (carCamera) carCamera->fieldOfView = 55;
  fieldOfViewStart = 55;
}

void CameraViewVehicle::Update() {
  VehicleCameraFeed* feed = Feed();
  // When the local player is not driving, the last view angle and rotation stay as they were.
  if (!feed || !feed->UseVehiclePlayer()) return;
  speed = static_cast<float>(feed->SpeedCar());
  rpm = feed->Rpm();
  fieldOfViewSpeed = engine::Clamp(speed / 100 * 5, 0, 5);
  fieldOfViewRpm = engine::Clamp((rpm - 1000) / 7500 * 10, 0, 10);
  if (carCamera) carCamera->fieldOfView = fieldOfViewStart + fieldOfViewSpeed + fieldOfViewRpm;
  angle = feed->SteeringAngle() / 10;
  transform().SetLocalRotation(engine::Euler(12, angle, 0));
}

}  // namespace game
