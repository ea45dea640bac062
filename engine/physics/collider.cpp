/*
 * Keeps a collider in the physics world in line with its scene object. Enabling creates the
 * world's collider or switches the existing one back on, disabling switches it off but keeps its
 * id, and Release destroys it. Sync compares layer, body and pose with the values last sent and
 * passes on the differences. While the collider is attached to a body, lastPose_ is relative to
 * that body; otherwise it is a world pose.
 */
#include "engine/physics/collider.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/scene_pose.h"

namespace engine {

Collider::~Collider() { Release(); }

void Collider::SetTrigger(bool trigger) {
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  // The world keeps triggers apart from bodies; rebuild the collider as the new kind.
  if (id_) {
    // Release empties id_, so OnEnable takes its creating branch. A disabled collider stays
    // released until it is next enabled.
    Release();
    if (isActiveAndEnabled()) OnEnable();
  }
}

RigidBody* Collider::attachedRigidbody() const {
  if (body_) return body_;
  // A collider that never joins still reports the nearest body above it, though it is not attached
  // to it.
  return JoinsBodies() ? nullptr : FindBody();
}

RigidBody* Collider::FindBody() const {
  for (const Transform* t = &gameObject()->transform(); t; t = t->parent()) {
    if (RigidBody* b = t->gameObject()->GetComponent<RigidBody>()) return b;
  }
  return nullptr;
}

void Collider::OnEnable() {
  system_ = &PhysicsSystem::Of(world());
  physics::PhysicsWorld& w = system_->physics();
  if (id_) {
    w.SetColliderEnabled(id_, true);
  } else {
    physics::ColliderDesc d;
    d.shape = BuildShape();
    d.scale = transform().lossyScale();
    d.pose = physics::WorldPose(transform());
    d.layer = gameObject()->layer();
    d.trigger = trigger_;
    d.group = physics::RootGroup(transform());
    d.owner = this;
    id_ = w.CreateCollider(d);
    if (!id_) {
      log::Error("physics: collider on \"" + gameObject()->name() + "\" left out of the world (see the line above)");
      return;
    }
    system_->Add(this);
    lastPose_ = d.pose;
    lastLayer_ = d.layer;
    body_ = nullptr;
  }
  Sync();
}

void Collider::OnDisable() {
  if (system_ && id_) system_->physics().SetColliderEnabled(id_, false);
}

void Collider::OnDestroy() { Release(); }

void Collider::Release() {
  if (system_ && id_) {
    system_->physics().DestroyCollider(id_);
    system_->Remove(this);
  }
  id_ = {};
  body_ = nullptr;
}

void Collider::ShapeChanged() {
  if (id_) {
    system_->physics().SetColliderShape(id_, BuildShape(), transform().lossyScale());
  } else if (gameObject() && isActiveAndEnabled()) {
    // Enabled without an id can mean that creation was refused, so the new shape gets another try.
    OnEnable();
  }
}

void Collider::Sync() {
  if (!id_ || !isActiveAndEnabled()) return;
  physics::PhysicsWorld& w = system_->physics();
  GameObject* go = gameObject();
  if (go->layer() != lastLayer_) {
    w.SetColliderLayer(id_, go->layer());
    lastLayer_ = go->layer();
  }
  // Most colliders (the city's) never move: with no transform of the chain changed, neither the
  // pose nor the root group can have, and nothing is computed.
  bool moved = poseWatch_.Changed(transform());
  if (moved) w.SetColliderGroup(id_, physics::RootGroup(transform()));
  if (foundEpoch_ != system_->bodyEpoch() || foundParent_ != transform().parent()) {
    foundBody_ = JoinsBodies() ? FindBody() : nullptr;
    foundParent_ = transform().parent();
    foundEpoch_ = system_->bodyEpoch();
  }
  RigidBody* want = foundBody_;
  // foundBody_ is kept, so the collider attaches on a later Sync, once the body has its id.
  if (want && !want->id_) want = nullptr;  // its body is not in the world yet
  if (want != body_) {
    if (body_) w.DetachCollider(id_);
    body_ = nullptr;
    if (want) {
      physics::Pose local = physics::RelativePose(want->transform(), transform());
      if (w.AttachCollider(id_, want->id_, local)) {
        body_ = want;
        lastPose_ = local;
        return;
      }
    }
    // The old value may be in the other frame: a local (0,1,0) must not pass for a world (0,1,0).
    lastPose_.position.x = std::nanf("");  // forces the pose below
    moved = true;
  }
  if (!moved) return;
  if (body_) {
    // When body and collider move together, the local pose stays the same and nothing is sent:
    // unrotated, x going from 10 and 12 to 15 and 17 is still 2 apart.
    physics::Pose local = physics::RelativePose(body_->transform(), transform());
    if (!physics::Near(local, lastPose_)) {
      w.AttachCollider(id_, body_->id_, local);
      lastPose_ = local;
    }
  } else {
    physics::Pose p = physics::WorldPose(transform());
    if (!physics::Near(p, lastPose_)) {
      w.SetColliderPose(id_, p);
      lastPose_ = p;
    }
  }
}

physics::Shape MeshCollider::BuildShape() const { return physics::Shape::Mesh(mesh_); }

}  // namespace engine
