#pragma once
// HingeJoint: holds the rigid body on its object to connectedBody (or to the world when none) so
// it can only turn about `axis` through `anchor` (both in this object's frame). Destroying or
// disabling the component removes the joint and frees the body. The joint is made at the next
// physics step after the component is enabled, from the poses of that moment.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

class RigidBody;
class PhysicsSystem;

class HingeJoint : public Component {
 public:
  ~HingeJoint() override;
  Ref<RigidBody> connectedBody;
  Vec3 anchor{0};
  Vec3 axis{1, 0, 0};

  bool connected() const { return bool(id_); }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsSystem;
  void Connect();  // once both bodies exist
  void Release();

  PhysicsSystem* system_ = nullptr;
  physics::JointId id_;
};

}  // namespace engine
