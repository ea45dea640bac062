#pragma once
// CharacterController: the capsule mover of a person. Move(motion) moves the object by motion,
// sliding along walls and floors, climbing ledges up to stepOffset, and never entering what it
// meets; gravity is the caller's to add. The capsule is upright, sized by center, height and
// radius in the object's frame, and is itself a collider (rays and sweeps hit it, triggers see
// it, dynamic bodies bump into it). Colliders under the same root object (the person's own limbs)
// are passed through. Disabled, it is out of the world and Move does nothing.
#include "engine/physics/collider.h"

namespace engine {

// Which sides the capsule touched during the last Move (bits).
enum CollisionFlags : int { kCollidedNone = 0, kCollidedSides = 1, kCollidedAbove = 2, kCollidedBelow = 4 };

class CharacterController : public Collider {
 public:
  Vec3 center() const { return center_; }
  float height() const { return height_; }
  float radius() const { return radius_; }
  void SetCenter(const Vec3& c);
  void SetHeight(float h);
  void SetRadius(float r);
  float slopeLimit = 45.0f;
  float stepOffset = 0.3f;
  float skinWidth = 0.02f;
  uint32_t collisionMask = 0xffffffffu;

  int Move(const Vec3& motion);
  bool isGrounded() const { return grounded_; }
  int collisionFlags() const { return flags_; }
  // Displacement of the last Move divided by that frame's time.
  Vec3 velocity() const { return velocity_; }

 protected:
  physics::Shape BuildShape() const override {
    return physics::Shape::Capsule(radius_, height_, center_);
  }
  bool JoinsBodies() const override { return false; }

 private:
  Vec3 center_{0};
  float height_ = 2.0f;
  float radius_ = 0.5f;
  bool grounded_ = false;
  int flags_ = kCollidedNone;
  Vec3 velocity_{0};
};

}  // namespace engine
