#pragma once
// Transform: the position, rotation and scale of a scene object relative to its parent, and the
// world-space views of them. World values are computed from the chain of parents on demand
// (scene trees here are shallow); setting a world value converts it into the parent's space.
// Every change of the local values or of the parent counts up version(), so a consumer that
// keeps a copy of a world pose (physics) can tell cheaply whether it may be stale (PoseWatch).
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  // Keeps the world pose when worldPositionStays (the default), as editors do.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const;
  Transform* root();
  // A direct child by name, or a path "A/B/C" of children.
  Transform* Find(std::string_view path) const;
  // Depth-first search of the whole subtree by name (this object excluded).
  Transform* FindDeep(std::string_view name) const;

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p) { localPosition_ = p; ++version_; }
  void SetLocalRotation(const Quat& q) { localRotation_ = q; ++version_; }
  void SetLocalScale(const Vec3& s) { localScale_ = s; ++version_; }
  Vec3 localEulerAngles() const { return EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vec3& e) { localRotation_ = Euler(e); ++version_; }
  // Counts every change of this transform's local values or parent.
  uint64_t version() const { return version_; }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  Vec3 eulerAngles() const { return EulerAngles(rotation()); }
  void SetEulerAngles(const Vec3& e) { SetRotation(Euler(e)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const { return Inverse(rotation()) * world; }
  Mat4 localToWorld() const;

  void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }
  void Rotate(const Vec3& eulerDegrees) { localRotation_ = localRotation_ * Euler(eulerDegrees); ++version_; }
  void LookAt(const Vec3& worldTarget, const Vec3& up = kUp);

 private:
  friend class GameObject;
  friend class World;
  void DetachChild(Transform* child);

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  uint64_t version_ = 0;
};

// Tells whether a transform's world pose may have changed since the last call: it remembers the
// transform and each of its parents with their versions. Exact for trees up to kDepth deep
// (deeper ones always count as changed). The first call reports a change.
class PoseWatch {
 public:
  bool Changed(const Transform& t);
  void Reset() { depth_ = -1; }

 private:
  static constexpr int kDepth = 8;
  const Transform* chain_[kDepth] = {};
  uint64_t versions_[kDepth] = {};
  int depth_ = -1;
};

}  // namespace engine
