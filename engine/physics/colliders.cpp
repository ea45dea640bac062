// Colliders: creation, settings, poses.
#include <algorithm>
#include <string>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/world_impl.h"
#include "engine/physics/bt_convert.h"

namespace engine::physics {
namespace {


}  // namespace

// --- colliders -------------------------------------------------------------------------------

ColliderId PhysicsWorld::CreateCollider(const ColliderDesc& d) {
  Impl& m = *impl_;
  // Refused rather than queued, because the caller needs a usable id back at once; DestroyCollider
  // returns nothing and so can be put off.
  if (m.inBullet) { log::Error("physics: CreateCollider during the physics step refused; create it in Update or a callback"); return {}; }
  std::string why;
  if (!ValidShape(d.shape, d.scale, why)) { log::Error("physics: CreateCollider refused: " + why); return {}; }
  if (!Finite(d.pose.position) || !std::isfinite(d.pose.rotation.w)) { log::Error("physics: CreateCollider refused: pose is not finite"); return {}; }
  if (d.layer < 0 || d.layer >= kLayerCount) { log::Error("physics: CreateCollider refused: layer " + std::to_string(d.layer) + " is outside 0..31"); return {}; }
  uint32_t slot;
  if (!m.freeColliders.empty()) { slot = m.freeColliders.back(); m.freeColliders.pop_back(); }
  else { slot = uint32_t(m.colliders.size()); m.colliders.emplace_back(); }
  ColliderRec& r = m.colliders[slot];
  // The generation must outlive the reset of the record: DestroyCollider raised it, and falling
  // back to the default could make an id from the slot's earlier life equal the new one.
  uint32_t gen = r.generation;
  r = ColliderRec{};
  r.generation = gen;
  r.alive = true;
  r.serial = m.nextSerial++;
  r.shape = d.shape;
  r.scale = d.scale;
  r.layer = d.layer;
  r.trigger = d.trigger;
  // Kept sorted by slot, so GatherTriggers visits triggers in the same order on every run and
  // DestroyCollider can find the entry by binary search. With {2, 7} present, slot 5 goes in
  // before 7.
  if (r.trigger) m.triggerSlots.insert(std::lower_bound(m.triggerSlots.begin(), m.triggerSlots.end(), slot), slot);
  r.group = d.group;
  r.owner = d.owner;
  r.pose = d.pose;
  r.btShape = MakeShape(r, false);
  r.object = new btCollisionObject();
  r.object->setCollisionShape(r.btShape);
  r.object->setWorldTransform(Bt(r.pose) * ShapeOffset(r));
  // These indices lead from a Bullet object back to its record: when the second one is
  // kStandaloneCollider, TriggerCollector reads the first as a collider slot.
  r.object->setUserIndex(int(slot));
  r.object->setUserIndex2(kStandaloneCollider);
  r.object->setUserIndex3(int(r.group));
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  // Bullet still finds contacts for such an object, but its solver pushes nothing apart.
  if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  r.object->setCollisionFlags(flags);
  // Bullet refreshes the bounds of active objects every step; a static collider's never change
  // unless it is moved (SetColliderPose makes it kinematic and active, and refreshes them).
  r.object->setActivationState(ISLAND_SLEEPING);
  ++m.liveColliders;
  m.AddColliderObject(slot);
  return {slot, r.generation};
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
  Impl& m = *impl_;
  ColliderRec* r = m.Get(id);
  if (!r) return;
  // During a step the id is only queued, so the collider stays alive and its id valid after this
  // call returns.
  if (m.stepping) { m.deferredColliders.push_back(id); return; }
  if (r->body) DetachCollider(id);
  m.RemoveColliderObject(id.index);
  // Without this the next gather would queue an exit event for the slot, which by then may hold a
  // different collider. A destroyed collider therefore gets no exit event from its remembered
  // pairs.
  m.ForgetPairs(id.index);
  // The object goes before its shape, since it points at the shape.
  delete r->object;
  r->object = nullptr;
  FreeShape(*r);
  r->alive = false;
  r->owner = nullptr;
  if (r->trigger) {
    auto at = std::lower_bound(m.triggerSlots.begin(), m.triggerSlots.end(), id.index);
    if (at != m.triggerSlots.end() && *at == id.index) m.triggerSlots.erase(at);
  }
  // Ids still held elsewhere stop matching here. On wrap-around 0 is skipped: 4294967295 is
  // followed by 1.
  r->generation = r->generation + 1 == 0 ? 1 : r->generation + 1;
  m.freeColliders.push_back(id.index);
  --m.liveColliders;
}

bool PhysicsWorld::IsValid(ColliderId id) const { return impl_->Get(id) != nullptr; }
size_t PhysicsWorld::ColliderCount() const { return impl_->liveColliders; }

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
  Impl& m = *impl_;
  ColliderRec* r = m.Get(id);
  if (!r || r->enabled == enabled) return;
  r->enabled = enabled;
  // The collider may come back inside something, so the next MoveCapsule has to look for overlaps.
  r->recover = true;
  // Forgotten pairs raise no exit event, and a pair still touching after re-enabling is reported
  // as a new enter.
  if (!enabled) m.ForgetPairs(id.index);
  // r->body holds the body's slot plus one, with 0 for no body, hence the subtraction.
  if (r->body) { m.RebuildBody(r->body - 1); return; }
  if (enabled) m.AddColliderObject(id.index);
  else m.RemoveColliderObject(id.index);
}
bool PhysicsWorld::ColliderEnabled(ColliderId id) const {
  const ColliderRec* r = impl_->Get(id);
  return r && r->enabled;
}

void PhysicsWorld::SetColliderLayer(ColliderId id, int layer) {
  Impl& m = *impl_;
  ColliderRec* r = m.Get(id);
  if (!r || r->layer == layer) return;
  if (layer < 0 || layer >= kLayerCount) { log::Error("physics: layer " + std::to_string(layer) + " is outside 0..31"); return; }
  r->layer = layer;
  if (r->body) { m.RebuildBody(r->body - 1); return; }
  // Bullet takes an object's collision filter when it is added to the world, so a new layer needs
  // a removal and a fresh add.
  if (r->inWorld) { m.RemoveColliderObject(id.index); m.AddColliderObject(id.index); }
}
int PhysicsWorld::ColliderLayer(ColliderId id) const {
  const ColliderRec* r = impl_->Get(id);
  // An invalid id also gives 0, which is a real layer; IsValid tells the two apart.
  return r ? r->layer : 0;
}

void PhysicsWorld::SetColliderShape(ColliderId id, const Shape& shape, glm::vec3 scale) {
  Impl& m = *impl_;
  ColliderRec* r = m.Get(id);
  if (!r) return;
  std::string why;
  if (!ValidShape(shape, scale, why)) { log::Error("physics: SetColliderShape refused: " + why); return; }
  // Read before the removal below, so that a collider that was out of the world is not put into
  // it.
  bool in = r->inWorld;
  m.RemoveColliderObject(id.index);
  // The old shape and mesh array are deleted only at the end, because the object, or the body
  // built from this collider, may refer to them until the new shape is in place.
  btCollisionShape* old = r->btShape;
  btTriangleIndexVertexArray* oldMesh = r->meshArray;
  // Cleared so that a new shape without a mesh array does not leave the record pointing at the one
  // deleted below.
  r->meshArray = nullptr;
  r->shape = shape;
  r->scale = scale;
  r->btShape = MakeShape(*r, r->body != 0);
  r->object->setCollisionShape(r->btShape);
  r->recover = true;
  r->object->setWorldTransform(Bt(r->pose) * ShapeOffset(*r));
  if (r->body) m.RebuildBody(r->body - 1);
  else if (in) m.AddColliderObject(id.index);
  delete old;
  delete oldMesh;
}
const Shape* PhysicsWorld::ColliderShape(ColliderId id) const {
  const ColliderRec* r = impl_->Get(id);
  // This points into the record itself, so a later SetColliderShape changes what the caller sees;
  // it must not be kept beyond the collider's life.
  return r ? &r->shape : nullptr;
}

void PhysicsWorld::SetColliderGroup(ColliderId id, uint32_t group) {
  Impl& m = *impl_;
  ColliderRec* r = m.Get(id);
  if (!r || r->group == group) return;
  r->group = group;
  // On a body the index belongs to the rigid body's single object, so it is written for the whole
  // body and not for this collider alone.
  btCollisionObject* o = r->body ? static_cast<btCollisionObject*>(m.bodies[r->body - 1].rb) : r->object;
  o->setUserIndex3(int(group));
  // Pairs made under the old group are thrown away and found again under the new one. Removing
  // them, not only their contacts: a cleaned pair stays in the cache and collides again.
  if (o->getBroadphaseHandle()) {
    m.broadphase->getOverlappingPairCache()->removeOverlappingPairsContainingProxy(o->getBroadphaseHandle(), m.dispatcher);
  }
}

void PhysicsWorld::SetColliderPose(ColliderId id, const Pose& pose) {
  Impl& m = *impl_;
  ColliderRec* r = m.Get(id);
  if (!r) return;
  if (!Finite(pose.position)) { log::Error("physics: SetColliderPose with a non-finite position ignored"); return; }
  // For a free collider this is a world pose; for one on a body it is relative to the body, as
  // ColliderPose reads it.
  r->pose = pose;
  if (r->body) { m.RebuildBody(r->body - 1); return; }
  // A collider that moves is kinematic from now on, so what rests on it wakes up.
  int flags = r->object->getCollisionFlags();
  // This switch happens once: later calls find the static flag gone, and nothing here sets it back
  // when the movement ends.
  if (flags & btCollisionObject::CF_STATIC_OBJECT) {
    r->object->setCollisionFlags((flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT);
    r->object->setActivationState(DISABLE_DEACTIVATION);
  }
  r->object->setWorldTransform(Bt(pose) * ShapeOffset(*r));
  // Refreshed at once, so queries made before the next step find the collider at its new place.
  if (r->inWorld) m.world->updateSingleAabb(r->object);
  r->recover = true;
  // A changed count makes TriggerCollector drop its remembered answer for this collider and test
  // the pair again.
  ++r->moves;
}

Pose PhysicsWorld::ColliderPose(ColliderId id) const {
  const Impl& m = *impl_;
  const ColliderRec* r = m.Get(id);
  if (!r) return {};
  if (!r->body) return r->pose;
  Pose body = BodyPose(m.BodyIdOf(r->body - 1));
  // The body's rotation turns the local offset before its position is added. A body at (10, 0, 0)
  // turned 90 degrees about y puts a local (0, 0, 1) at (11, 0, 0).
  return {body.position + body.rotation * r->pose.position, body.rotation * r->pose.rotation};
}

bool PhysicsWorld::ColliderIsTrigger(ColliderId id) const {
  const ColliderRec* r = impl_->Get(id);
  return r && r->trigger;
}
void* PhysicsWorld::ColliderOwner(ColliderId id) const {
  const ColliderRec* r = impl_->Get(id);
  return r ? r->owner : nullptr;
}
BodyId PhysicsWorld::ColliderBody(ColliderId id) const {
  const ColliderRec* r = impl_->Get(id);
  return (r && r->body) ? impl_->BodyIdOf(r->body - 1) : BodyId{};
}

}  // namespace engine::physics
