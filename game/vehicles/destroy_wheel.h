#pragma once
// DestroyWheel: on each of a car's four wheels; tears the wheel off when the car is destroyed.
//
// Contract:
// - While the wheel is attached its own collider `myCollider` is off (the physics wheel carries
//   the car); Awake switches it off and takes the wheel object's first collider when none is set.
// - DesrtoyWhells(): the physics wheel component stops at once; 0.1 s later the wheel leaves the
//   car (keeping its world pose), its collider comes on, it gets a rigid body pushed by 50 along
//   its own up axis, and 5 s after that the wheel object is destroyed. A second call does nothing.
// - `detached()` tells the car's dump whether this wheel is still on.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Collider;
}

namespace game {

class DestroyWheel : public engine::Component {
 public:
  static constexpr float kSeparateAfter = 0.1f;
  static constexpr float kRemoveAfter = 5.0f;
  static constexpr float kPush = 50.0f;

  engine::Ref<engine::Collider> myCollider;

  void DesrtoyWhells();
  bool torn() const { return torn_; }        // DesrtoyWhells ran
  bool detached() const { return detached_; }  // the wheel has left the car

  void Awake() override;

 private:
  engine::Routine TearOff();
  bool torn_ = false;
  bool detached_ = false;
};

}  // namespace game
