#pragma once
// ParticleEffect: sparks, smoke and fire as small camera-facing squares. Particles are simulated
// here, headless, in Update (so a server or a test sees the same counts as the window); the window
// only draws them. Each effect has its own random stream seeded from its settings, so effects do
// not disturb the world's shared generator and replays stay identical.
//
// Play() starts emitting (and emits `burst` at once); Stop() stops emitting and lets the living
// particles finish; Clear() removes them. A non-looping effect stops emitting after `duration`.
// With `destroyWhenDone` the object destroys itself once it stopped and its last particle died
// (one-shot effects instantiated from a template).
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

struct Particle {
  Vec3 position{0};
  Vec3 velocity{0};
  float age = 0;
  float lifetime = 1;
  float size = 0.1f;
};

class ParticleEffect : public Component {
 public:
  // --- settings ---
  float duration = 1;      // seconds of emission per Play
  bool loop = false;
  bool playOnAwake = true;  // plays at the first frame (Start), after set-up code ran
  float rate = 0;          // particles per second while emitting
  int burst = 20;          // particles emitted at Play
  float lifetime = 0.5f;   // seconds, each particle
  float speed = 4;         // metres per second at birth
  float spread = 30;       // half-angle of the cone around the object's +z, degrees (180 = all round)
  float startSize = 0.08f, endSize = 0.02f;
  Vec4 startColor{1, 0.85f, 0.3f, 1}, endColor{1, 0.3f, 0.05f, 0};
  float gravity = 1;       // multiples of 9.81 m/s^2 downward; negative rises (smoke)
  float drag = 0;          // fraction of velocity lost per second
  int maxParticles = 500;
  bool destroyWhenDone = false;
  uint32_t seed = 1;

  // Takes every setting above from another effect (a copy of a scene's effect, placed elsewhere).
  void CopySettingsFrom(const ParticleEffect& other);

  // --- control ---
  void Play();
  void Stop();
  void Clear() { particles_.clear(); }
  void Emit(int count);
  bool isPlaying() const { return emitting_; }
  bool isAlive() const { return emitting_ || !particles_.empty(); }
  const std::vector<Particle>& particles() const { return particles_; }
  // One step of the simulation (Update calls it with the frame time).
  void Simulate(float dt);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  float NextFloat();
  std::vector<Particle> particles_;
  bool emitting_ = false;
  float emitTime_ = 0, emitCarry_ = 0;
  uint64_t rng_ = 0;
};

}  // namespace engine
