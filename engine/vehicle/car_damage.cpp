/*
 * Sums hard knocks: by default an impulse of 5000 adds (5000 - 3000) / 1000 = 2.
 */
#include "engine/vehicle/car_damage.h"

#include "engine/physics/physics.h"

namespace engine {

void CarDamage::OnCollisionEnter(const Collision& collision) {
  float impulse = glm::length(collision.impulse);
  if (impulse <= threshold || strength <= 0) return;
  damage += (impulse - threshold) / strength;
  ++hits;
}

}  // namespace engine
