#pragma once
// Colliders: a shape on a scene object. A collider belongs to the nearest rigid body on its object
// or above it and moves with that body; without one it is static and follows its object's
// transform (moving it every step is fine: it then pushes bodies like a kinematic one).
// Triggers report OnTriggerEnter/Exit to the components of both objects and push nothing.
//
// The shape is sized in the object's frame and scaled by the object's scale when the collider is
// enabled or resized. The layer is the object's layer, read every step. Disabling the component
// or deactivating the object takes the collider out of the world.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

class RigidBody;
class PhysicsSystem;

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return trigger_; }
  void SetTrigger(bool trigger);
  // The rigid body this collider moves with, or null.
  RigidBody* attachedRigidbody() const;
  physics::ColliderId id() const { return id_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  virtual physics::Shape BuildShape() const = 0;
  // Capsule movers and triggers never join a body.
  virtual bool JoinsBodies() const { return !trigger_; }
  // Subclasses call this after changing the shape.
  void ShapeChanged();
  PhysicsSystem* system() const { return system_; }

 private:
  friend class PhysicsSystem;
  friend class RigidBody;
  friend class CharacterController;
  void Release();
  // Brings the physics side in line with the scene: body membership, pose, layer.
  void Sync();
  RigidBody* FindBody() const;

  PhysicsSystem* system_ = nullptr;
  physics::ColliderId id_;
  RigidBody* body_ = nullptr;  // the body it is attached to in the world
  bool trigger_ = false;
  physics::Pose lastPose_;     // last pose given to the world (world or body-local)
  PoseWatch poseWatch_;        // skips the pose while no transform above it changed
  int lastLayer_ = -1;
  // The body search is redone only when the parent or the set of bodies changed.
  RigidBody* foundBody_ = nullptr;
  const Transform* foundParent_ = nullptr;
  uint64_t foundEpoch_ = 0;
};

class BoxCollider : public Collider {
 public:
  Vec3 center() const { return center_; }
  Vec3 size() const { return size_; }
  void SetCenter(const Vec3& c) { center_ = c; ShapeChanged(); }
  void SetSize(const Vec3& s) { size_ = s; ShapeChanged(); }

 protected:
  physics::Shape BuildShape() const override { return physics::Shape::Box(size_, center_); }

 private:
  Vec3 center_{0};
  Vec3 size_{1};
};

class SphereCollider : public Collider {
 public:
  Vec3 center() const { return center_; }
  float radius() const { return radius_; }
  void SetCenter(const Vec3& c) { center_ = c; ShapeChanged(); }
  void SetRadius(float r) { radius_ = r; ShapeChanged(); }

 protected:
  physics::Shape BuildShape() const override { return physics::Shape::Sphere(radius_, center_); }

 private:
  Vec3 center_{0};
  float radius_ = 0.5f;
};

// Upright capsule (axis along the object's y); height includes both caps.
class CapsuleCollider : public Collider {
 public:
  Vec3 center() const { return center_; }
  float radius() const { return radius_; }
  float height() const { return height_; }
  void SetCenter(const Vec3& c) { center_ = c; ShapeChanged(); }
  void SetRadius(float r) { radius_ = r; ShapeChanged(); }
  void SetHeight(float h) { height_ = h; ShapeChanged(); }

 protected:
  physics::Shape BuildShape() const override {
    return physics::Shape::Capsule(radius_, height_, center_);
  }

 private:
  Vec3 center_{0};
  float radius_ = 0.5f;
  float height_ = 2.0f;
};

// Triangles; on a rigid body it collides as their convex hull.
class MeshCollider : public Collider {
 public:
  void SetMesh(std::shared_ptr<const physics::MeshData> mesh) { mesh_ = std::move(mesh); ShapeChanged(); }
  const std::shared_ptr<const physics::MeshData>& mesh() const { return mesh_; }

 protected:
  physics::Shape BuildShape() const override;

 private:
  std::shared_ptr<const physics::MeshData> mesh_;
};

}  // namespace engine
