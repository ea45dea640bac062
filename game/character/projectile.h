#pragma once
// Projectile: the rocket of "PrefWeapons/Rocket". Every peer creates its own copy when a launcher
// fires; each copy flies and pushes the local rigid bodies, and only the shooter's copy (the one
// given the shooter's networked player through SetShooter) asks the server for damage.
//
// Flight: each frame the rocket moves start_speed_rocket x the fixed physics step along its own
// forward axis, then looks 1 ahead along its starting direction; a hit bursts it there with a
// blast of radius RadiusForce. After lifeTime seconds it bursts in the air without any blast.
// Blast damage is (RadiusForce - distance) with the fraction dropped, times 20: 80 at 1 from the
// centre with radius 5, nothing from 4 on. Bursting hides the body and the smoke trail, frees and
// shows the explosion effect, plays the explosion sound and removes the rocket 1 s later.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace game {

class PlayerNet;

class Projectile : public engine::Component {
 public:
  float start_speed_rocket = 60;
  float lifeTime = 2.5f;
  float explosionForce = 4;
  float RadiusForce = 5;
  engine::Ref<engine::GameObject> rocket_mesh;
  engine::Ref<engine::GameObject> Explosion;
  engine::Ref<engine::GameObject> trail;
  engine::Vec3 dir{0, 0, 1};
  bool dest = false;
  std::string clip_explode;  // resource path of the explosion sound
  engine::Ref<engine::AudioSource> my_audio;
  engine::Ref<engine::Component> _SyncPlayer;  // the shooter's networked player (a PlayerNet)

  // Called by the shooter's own networked player on its copy of the rocket.
  void SetShooter(engine::Component* syncPlayer) { _SyncPlayer = syncPlayer; }
  // Bursts the rocket where it is (no blast; Update applies the blast on a hit).
  void Destroy();
  // The blast at the rocket's position: damage requests (shooter's copy only) and pushes.
  void Blast();

  const std::string& lastSound() const { return lastSound_; }

  void Awake() override;
  void Update() override;

 private:
  engine::Routine BurstAfterLifetime();
  PlayerNet* Shooter() const;
  std::string lastSound_;
};

}  // namespace game
