#pragma once
// CarDamage: collects the damage of a car's hard knocks. Each collision whose impulse exceeds
// `threshold` (N s) adds (impulse - threshold) / strength to `damage`.
#include "engine/core/component.h"

namespace engine {

class CarDamage : public Component {
 public:
  float threshold = 3000.0f;
  float strength = 1000.0f;
  float damage = 0;
  int hits = 0;

  void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace engine
