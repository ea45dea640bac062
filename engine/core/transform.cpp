/*
 * Maintains the parent and child links of the scene tree and converts between local and world
 * space. World reads recurse from a transform up to its root; world setters go through the
 * parent's inverse and store local values. A change bumps the version of that transform alone, not
 * of its children, so PoseWatch has to compare the whole chain of parents to notice a moved
 * ancestor.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace engine {

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_) {
    if (p == this) return;  // a cycle would make the tree a loop
  }
  // Read the world pose before relinking, since it is computed through the current parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_) parent_->DetachChild(this);
  parent_ = parent;
  ++version_;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
    // World scale 2 under a parent scale of 4 becomes local 0.5. An axis where the parent's scale
    // is 0 takes the world value undivided.
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z);
    ++version_;
  }
  owner_->RefreshActiveInHierarchy();
}

// Removes only the parent's side of the link; the child's own parent_ stays as it was.
void Transform::DetachChild(Transform* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

Transform* Transform::GetChild(int i) const {
  if (i < 0 || i >= childCount()) return nullptr;
  return children_[static_cast<size_t>(i)];
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// Follows the first child that matches each part and does not backtrack: with two children named
// A, "A/B" looks only in the first. An empty path gives nullptr.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->owner_->name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return cur == this ? nullptr : const_cast<Transform*>(cur);
}

Transform* Transform::FindDeep(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->owner_->name() == name) return c;
    if (Transform* t = c->FindDeep(name)) return t;
  }
  return nullptr;
}

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  return parent_->TransformPoint(localPosition_);
}

Quat Transform::rotation() const {
  if (!parent_) return localRotation_;
  return parent_->rotation() * localRotation_;
}

Vec3 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  return parent_->lossyScale() * localScale_;
}

void Transform::SetPosition(const Vec3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  ++version_;
}

void Transform::SetRotation(const Quat& q) {
  localRotation_ = parent_ ? Normalize(Inverse(parent_->rotation()) * q) : q;
  ++version_;
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  // Scale, then rotate, then move: with scale 2, no rotation and position x = 1, local x = 3
  // becomes 7 in the parent's space.
  Vec3 p = localRotation_ * (localScale_ * local) + localPosition_;
  return parent_ ? parent_->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  // Undoes TransformPoint in reverse order, after the parents: x = 7 becomes 6, then 3.
  p = Inverse(localRotation_) * (p - localPosition_);
  auto safeDiv = [](float a, float s) { return s != 0.0f ? a / s : a; };
  return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

Mat4 Transform::localToWorld() const {
  Mat4 m = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
           glm::scale(Mat4(1), localScale_);
  return parent_ ? parent_->localToWorld() * m : m;
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& up) {
  Vec3 d = worldTarget - position();
  // A target within about 1e-6 units gives no usable direction, so the rotation stays.
  if (glm::dot(d, d) < 1e-12f) return;
  SetRotation(LookRotation(d, up));
}

bool PoseWatch::Changed(const Transform& t) {
  bool changed = false;
  int d = 0;
  for (const Transform* p = &t; p; p = p->parent(), ++d) {
    if (d == kDepth) {
      depth_ = -1;  // too deep to remember: always look again
      return true;
    }
    // No early exit on a difference: the remaining levels must be stored too, or the next call
    // would compare against old entries.
    if (d >= depth_ || chain_[d] != p || versions_[d] != p->version()) {
      changed = true;
      chain_[d] = p;
      versions_[d] = p->version();
    }
  }
  if (d != depth_) changed = true;
  depth_ = d;
  return changed;
}

}  // namespace engine
