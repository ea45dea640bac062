// SyncCarDamage: the engine and skid sounds and the wheels of a car that another device drives.
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"
#include "game/net/sync_car.h"
#include "game/net/sync_car_damage.h"
#include "game/net/sync_player.h"
#include "game/vehicles/skid_wheel.h"

namespace game {

namespace {
constexpr float kSkidWheelsAfter = 0.5f;
constexpr float kSkidVolume = 0.6f;
constexpr float kSkidFade = 5;     // per second
constexpr float kEngineIdle = 0.4f;
constexpr float kEngineFade = 2;   // per second

// Under a seated person: that is the person's, not the car's.
bool UnderAPerson(engine::Transform* t, engine::Transform* root) {
  // The walk starts at the given transform itself and stops before root, so a SyncPlayer on root
  // does not count.
  for (; t && t != root; t = t->parent()) {
    if (t->gameObject()->GetComponent<SyncPlayer>()) return true;
  }
  return false;
}
}  // namespace

engine::AudioSource* SyncCarDamage::CreateAudioSource(const engine::AudioClipRef& clip, bool loop, bool playImmediately,
                                                      const engine::Vec3& position) {
  engine::GameObject* o = world().CreateObject("audio", gameObject());
  o->transform().SetLocalPosition(position);
  o->transform().SetLocalRotation(engine::kIdentity);
  auto* source = o->AddComponent<engine::AudioSource>();
  source->clip = clip;
  source->playOnAwake = false;
  source->maxDistance = 100;
  source->spatialBlend = 1;
  source->rolloffMode = engine::AudioSource::Rolloff::Linear;
  if (loop) source->volume = 1;
  source->loop = loop;
  if (playImmediately) source->Play();
  return source;
}

void SyncCarDamage::SetUpNotDriven() {
  SyncCar* car = Car();
  // A dedicated server hears nothing: no sources, no wheels to animate.
  if (!car || !ClientRuns()) return;
  engine::Transform* root = &transform();
  // The car's existing child sources go before the two new ones are made, or this sweep would
  // destroy those as well.
  for (engine::AudioSource* s : gameObject()->GetComponentsInChildren<engine::AudioSource>(true)) {
    engine::GameObject* holder = s->gameObject();
    // Destroy takes the whole holding object, so a source on the vehicle root is passed over;
    // destroying that would remove the car itself.
    if (holder == gameObject() || UnderAPerson(&holder->transform(), root)) continue;
    world().Destroy(holder);
  }
  ThrottleSource = CreateAudioSource(car->engineThrottle, true, true, engine::Vec3(0));
  skidSource = CreateAudioSource(car->skid, false, false, engine::Vec3(0));
  StartCoroutine(ReadSkidWheelsLater());
}

engine::Routine SyncCarDamage::ReadSkidWheelsLater() {
  // While the wheel references are still unset, SndVehicle runs the engine sound alone.
  co_await engine::WaitForSeconds(kSkidWheelsAfter);
  readSkidWhell();
}

void SyncCarDamage::readSkidWhell() {
  SyncCar* car = Car();
  engine::GameObject* wheels = car ? car->Wheels.Get() : nullptr;
  if (!wheels) return;
  // The SkidWheel is expected on the first child of each wheel node. With several front or several
  // rear wheels, the last one found is kept.
  for (engine::Transform* w : wheels->transform().children()) {
    if (w->childCount() == 0) continue;
    auto* skid = w->GetChild(0)->gameObject()->GetComponent<SkidWheel>();
    if (!skid) continue;
    if (skid->forwardWhell) _skidWheelFront = skid;
    else _skidWheelBack = skid;
  }
}

void SyncCarDamage::SndVehicle() {
  SyncCar* car = Car();
  engine::AudioSource* engineSource = ThrottleSource.Get();
  engine::AudioSource* skidSrc = skidSource.Get();
  if (!car || !engineSource || !skidSrc || !ClientRuns()) return;
  if (car->TransformServer) {
    // Far away or out of sight: the car plays no sound.
    engineSource->volume = 0;
    skidSrc->volume = 0;
    // volumeSkid and the engine values stay as they were, so the sound resumes from them.
    return;
  }
  const float dt = world().time().deltaTime;
  SkidWheel* front = _skidWheelFront.Get();
  SkidWheel* back = _skidWheelBack.Get();
  if (front && back) {
    if (front->skid || back->skid) {
      if (!skidSrc->isPlaying()) skidSrc->Play();
      // At 5 per second the full 0.6 is reached in 0.12 s.
      volumeSkid = engine::MoveTowards(volumeSkid, kSkidVolume, kSkidFade * dt);
    } else if (volumeSkid == 0) {
      // Stops only once the fade has come down to exactly 0, which MoveTowards lands on without
      // overshooting, so a skid is not cut off.
      skidSrc->Stop();
    } else {
      volumeSkid = engine::MoveTowards(volumeSkid, 0, kSkidFade * dt);
    }
    skidSrc->volume = volumeSkid;
  }
  const float speed = car->speedVehicle;
  if (speed > 0) {
    // At speed 90 the pitch is 90 / 180 + 0.4 = 0.9 and the volume 90 / 50 + 0.4 = 2.2.
    pitchEngine = speed / 180 + kEngineIdle;
    volumeEngine = speed / 50 + kEngineIdle;
  } else {
    // At rest or with a negative speed the pitch slides to idle and the volume follows it: from
    // 0.9 it takes 0.25 s to reach 0.4.
    pitchEngine = engine::MoveTowards(pitchEngine, kEngineIdle, kEngineFade * dt);
    volumeEngine = pitchEngine;
  }
  engineSource->volume = volumeEngine;
  engineSource->pitch = pitchEngine;
}

}  // namespace game
