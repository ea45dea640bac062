/*
 * Simulates short-lived particles that start in a cone around the object's +z. Update passes the
 * frame time to Simulate, which emits first, then ages and moves the particles, so newborn ones
 * already take a full step, and finally removes the expired. Emission draws from one random
 * stream, so the same seed, settings and sequence of calls and time steps give the same particles.
 */
#include "engine/visual/particle_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

void ParticleEffect::Awake() { rng_ = 0x9E3779B97F4A7C15ull ^ (uint64_t(seed) * 0xBF58476D1CE4E5B9ull); }

// Playing from Start rather than Awake lets code that adds the effect set it up first.
void ParticleEffect::Start() {
  if (playOnAwake && !emitting_ && particles_.empty()) Play();
}

void ParticleEffect::Play() {
  // Play can be called before Awake, while the state is still zero, and xorshift would then return
  // zero for good.
  if (rng_ == 0) rng_ = 0x9E3779B97F4A7C15ull ^ (uint64_t(seed) * 0xBF58476D1CE4E5B9ull);
  emitting_ = true;
  emitTime_ = 0;
  emitCarry_ = 0;
  Emit(burst);
}

void ParticleEffect::Stop() { emitting_ = false; }

void ParticleEffect::CopySettingsFrom(const ParticleEffect& o) {
  duration = o.duration;
  loop = o.loop;
  playOnAwake = o.playOnAwake;
  rate = o.rate;
  burst = o.burst;
  lifetime = o.lifetime;
  speed = o.speed;
  spread = o.spread;
  startSize = o.startSize;
  endSize = o.endSize;
  startColor = o.startColor;
  endColor = o.endColor;
  gravity = o.gravity;
  drag = o.drag;
  maxParticles = o.maxParticles;
  destroyWhenDone = o.destroyWhenDone;
  seed = o.seed;
}

float ParticleEffect::NextFloat() {  // xorshift64*, [0, 1)
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  // Keeps the top 24 bits, as many as a float holds exactly, so the result stays below 1.
  return float((rng_ * 0x2545F4914F6CDD1Dull) >> 40) / float(1 << 24);
}

void ParticleEffect::Emit(int count) {
  const Transform& t = transform();
  Vec3 origin = t.position();
  Quat rot = t.rotation();
  // At 90 degrees cosMax is 0 and z falls in (0, 1]; at 180 it is -1 and the cap becomes the whole
  // sphere.
  float cosMax = std::cos(Clamp(spread, 0.0f, 180.0f) * kDeg2Rad);
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
    // A direction uniform over the spherical cap around +z.
    float z = 1 - NextFloat() * (1 - cosMax);
    float phi = NextFloat() * 2 * kPi;
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    Vec3 dir(r * std::cos(phi), r * std::sin(phi), z);
    Particle p;
    p.position = origin;
    p.velocity = rot * dir * (speed * (0.6f + 0.4f * NextFloat()));
    p.lifetime = lifetime * (0.7f + 0.3f * NextFloat());
    p.size = startSize;
    particles_.push_back(p);
  }
}

void ParticleEffect::Simulate(float dt) {
  if (emitting_) {
    emitTime_ += dt;
    // The fraction is carried over: a rate of 20 at 0.02 s adds 0.4, so the third step reaches
    // 1.2, emits one and keeps 0.2.
    emitCarry_ += rate * dt;
    int n = int(emitCarry_);
    emitCarry_ -= float(n);
    if (n > 0) Emit(n);
    if (!loop && emitTime_ >= duration) emitting_ = false;
    else if (loop && emitTime_ >= duration) emitTime_ -= duration;
  }
  const Vec3 g(0, -9.81f * gravity, 0);
  // The floor at zero stops a large drag times dt from reversing the velocity.
  float keep = std::max(0.0f, 1 - drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
    float k = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1;
    p.size = LerpUnclamped(startSize, endSize, k);
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
}

void ParticleEffect::Update() {
  Simulate(world().time().deltaTime);
  if (destroyWhenDone && !isAlive() && !gameObject()->destroyPending()) world().Destroy(gameObject());
}

}  // namespace engine
