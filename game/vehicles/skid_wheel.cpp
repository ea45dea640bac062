/*
 * Animates a wheel from observed motion instead of simulating it. Start picks the wheel's role and
 * threshold from its parent's position and gives rear wheels a smoke effect. Update then measures
 * the displacement, feeds it to SkidTrail for marks and smoke, and lets WheelMotion steer and spin
 * the wheel from the motion link. The drift value, the last mark's index and the emission flag
 * carry over between frames.
 */
#include "game/vehicles/skid_wheel.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics.h"
#include "engine/visual/particle_effect.h"
#include "engine/visual/skid_marks.h"
#include "game/vehicles/vehicle_links.h"

namespace game {

namespace {

namespace layer = engine::physics::layer;
using engine::physics::LayerBit;

// The ground only: no car (this one included), no person, no limb.
constexpr uint32_t kGroundMask = engine::physics::kDefaultQueryMask & ~LayerBit(layer::Vehicle) &
                                 ~LayerBit(layer::RemoteVehicle) & ~LayerBit(layer::LocalPlayer) &
                                 ~LayerBit(layer::RemotePlayer) & ~LayerBit(layer::Ragdoll);

}  // namespace

void SkidWheel::Start() {
  myTransform = gameObject();
  // Seeds the first displacement, which would otherwise be measured from the world origin.
  LastPosSpeed = transform().position();
  if (!_skidmarks) _skidmarks = world().FindObjectOfType<engine::SkidMarks>();
  if (!_SyncCar) _SyncCar = transform().root()->gameObject()->GetComponent<VehicleMotionLink>();
  engine::Transform* parent = transform().parent();
  if (parent && parent->localPosition().z > 0) {
    forwardWhell = true;
    startSkid = kFrontThreshold;
  }
  if (!forwardWhell && _skidmarks) AddSmoke();
}

// A copy of the drawer's smoke (its first child) riding on this wheel, not yet emitting.
void SkidWheel::AddSmoke() {
  engine::Transform& manager = _skidmarks->transform();
  if (manager.childCount() == 0) return;
  auto* source = manager.GetChild(0)->gameObject()->GetComponent<engine::ParticleEffect>();
  if (!source) return;
  engine::GameObject* clone = world().CreateObject(source->gameObject()->name(), gameObject());
  clone->transform().SetPosition(transform().position());
  clone->transform().SetRotation(engine::kIdentity);
  auto* smoke = clone->AddComponent<engine::ParticleEffect>();
  smoke->CopySettingsFrom(*source);
  // Set after the copy, so that the source's settings can't override it.
  smoke->playOnAwake = false;
  skidSmoke = smoke;
}

void SkidWheel::Update() {
  const engine::Vec3 position = transform().position();
  slideSpeed = position - LastPosSpeed;
  // Updated before the health check, so movement made at zero health does not pile up into one
  // large displacement.
  LastPosSpeed = position;
  // Without a link the health counts as 1: the trail still runs, while WheelMotion returns at
  // once.
  const int32_t hp = _SyncCar ? _SyncCar->VehicleHP() : 1;
  if (hp <= 0) return;
  SkidTrail(world().time().deltaTime);
  WheelMotion();
}

void SkidWheel::SkidTrail(float dt) {
  const float target = std::abs(transform().InverseTransformDirection(slideSpeed).x) * 100;
  // A sideways shift of 0.1 in a frame gives the target 10; at 0.02 s a frame the drift moves
  // toward it by 0.4, which smooths out single jumps.
  driftTemp = engine::MoveTowards(driftTemp, target, 20 * dt);
  engine::ParticleEffect* smoke = skidSmoke.Get();
  if (driftTemp > startSkid) {
    skid = true;
    if (engine::SkidMarks* marks = _skidmarks.Get()) {
      marks->width = kMarkWidth;
      engine::RaycastHit hit;
      if (engine::Physics::Raycast(world(), transform().position(), -engine::kUp, hit, kRayLength, kGroundMask)) {
        // The returned index is passed back next time to join the marks. For a rear wheel, a drift
        // of 10 gives the intensity (10 - 5) / 10 = 0.5.
        lastSkid = marks->AddSkidMark(hit.point, hit.normal, (driftTemp - startSkid) / 10, lastSkid);
      }
    }
    // Smoke starts above twice the threshold but stops only at the threshold, so a rear wheel
    // whose drift wavers between 5 and 10 doesn't flicker.
    if (!enableEmission && driftTemp > 2 * startSkid && smoke) {
      smoke->loop = true;
      smoke->Play();
      enableEmission = true;
    }
  } else {
    skid = false;
    // With -1, the next skid begins a new strip instead of joining the old one.
    lastSkid = -1;
    if (enableEmission) {
      if (smoke) smoke->Stop();
      enableEmission = false;
    }
  }
}

void SkidWheel::WheelMotion() {
  if (!_SyncCar) return;
  const int32_t rot = _SyncCar->RotCar();
  if (rot != 0) {
    // A speed of 10 with RotCar 1 aims at 30 degrees; a speed of 20 aims at 60, and the clamp
    // holds the angle at 35.
    const float target = _SyncCar->SyncSpeedCar() * 3 * float(rot);
    angleWhell = engine::Clamp(engine::MoveTowards(angleWhell, target, 4), -kMaxAngle, kMaxAngle);
  } else {
    angleWhell = engine::MoveTowards(angleWhell, 0, 2);
  }
  const float dir = float(_SyncCar->DirMoveCar());
  transform().Rotate(engine::Vec3(_SyncCar->speedVehicle() * dir, 0, 0));
  if (forwardWhell) {
    if (engine::Transform* parent = transform().parent()) parent->SetLocalRotation(engine::Euler(0, angleWhell * dir, 0));
  }
}

}  // namespace game
