// Rigid bodies: their compound of colliders, settings, motion and forces.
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

// Bullet's damping keeps (1 - d)^dt of the velocity per step; the drag the game sets keeps
// 1 / (1 + drag * dt). Equal for the fixed step.
float DragToDamping(float drag) {
  // Written as a negated comparison so that NaN also gives zero damping, along with zero and
  // negative drag.
  if (!(drag > 0)) return 0;
  float keep = 1.0f / (1.0f + drag * kFixedStep);
  // The exponent undoes the dt power that Bullet applies. If the step were 0.02 s, a drag of 5
  // would keep 1 / 1.1 = 0.909 per step; 0.909^50 is about 0.0085, so the damping is about 0.9915,
  // and Bullet's 0.0085^0.02 gives 0.909 again.
  return std::clamp(1.0f - std::pow(keep, 1.0f / kFixedStep), 0.0f, 1.0f);
}

// Faster than any car of the game: a kinematic body posed farther than this in a step was put
// there, not moved.
constexpr float kMaxKinematicSpeed = 150.0f;

}  // namespace

// Pushes the record's kinematic, mass, gravity and drag settings into the Bullet body. It can be
// repeated at will, but it does not refile a body already in the world, which is why SetKinematic
// takes the body out and adds it again.
void PhysicsWorld::Impl::ApplyBodyFlags(uint32_t slot) {
  BodyRec& b = bodies[slot];
  btRigidBody* rb = b.rb;
  // Both bits are cleared up front, so a body that changes kind keeps no trace of the old one.
  int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.kinematic) {
    rb->setMassProps(0, btVector3(0, 0, 0));  // (this marks it static; kinematic is what we mean)
    rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    // A kinematic body moves by SetBodyPose rather than by forces, so it must not fall asleep
    // between poses.
    rb->setActivationState(DISABLE_DEACTIVATION);
  } else {
    rb->setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    // The inertia comes from the compound, so this has to run again after the compound's children
    // change, as RebuildBody makes sure.
    b.compound->calculateLocalInertia(b.mass, inertia);
    rb->setMassProps(b.mass, inertia);
    rb->updateInertiaTensor();
    // Forced, because plain setActivationState does not replace DISABLE_DEACTIVATION; a body that
    // was kinematic would otherwise stay awake for good.
    rb->forceActivationState(ACTIVE_TAG);
    rb->activate(true);
  }
  rb->setFlags(b.useGravity ? (rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY) : (rb->getFlags() | BT_DISABLE_WORLD_GRAVITY));
  // The flag above only governs what the world assigns when a body is added or world gravity
  // changes; the gravity the body carries now has to be set separately.
  rb->setGravity(b.useGravity && !b.kinematic ? world->getGravity() : btVector3(0, 0, 0));
  rb->setDamping(DragToDamping(b.drag), DragToDamping(b.angularDrag));
}

// Does nothing for a body already in the world or disabled, so callers need not check first.
void PhysicsWorld::Impl::AddBodyObject(uint32_t slot) {
  BodyRec& b = bodies[slot];
  if (b.inWorld || !b.enabled) return;
  // UINT32_MAX in children stands for the placeholder sphere. Such a body is added with group 0
  // and mask 0, so the pair filter rejects it from either side.
  bool hasColliders = std::any_of(b.children.begin(), b.children.end(), [](uint32_t c) { return c != UINT32_MAX; });
  int group = hasColliders ? int(b.mask) : 0;
  int mask = hasColliders ? -1 : 0;
  ApplyBodyFlags(slot);  // Bullet files the body as static or moving when it is added
  world->addRigidBody(b.rb, group, mask);
  ApplyBodyFlags(slot);  // addRigidBody resets the gravity of a body
  b.inWorld = true;
}

// Only takes the body out of the world; the Bullet body and compound stay alive for a later
// AddBodyObject.
void PhysicsWorld::Impl::RemoveBodyObject(uint32_t slot) {
  BodyRec& b = bodies[slot];
  if (!b.inWorld) return;
  world->removeRigidBody(b.rb);
  b.inWorld = false;
}

// Rebuilds a body's compound from its enabled colliders. A body with none gets a small sphere
// that collides with nothing, so it still falls and carries mass.
void PhysicsWorld::Impl::RebuildBody(uint32_t slot) {
  BodyRec& b = bodies[slot];
  bool was = b.inWorld;
  // The body leaves the world before its shape changes, because Bullet keeps a broadphase proxy
  // and contact pairs for it. Adding it again is also what applies the new group and mask.
  RemoveBodyObject(slot);
  while (b.compound->getNumChildShapes() > 0) b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
  // One sphere shared by all bodies. A compound does not own its children, so deleting a body's
  // compound leaves it intact.
  static btSphereShape placeholder(0.05f);
  b.children.clear();
  b.mask = 0;
  // Bullet takes a body's origin as its centre of mass, so the colliders shift the opposite way.
  // With a centre of mass of (0, -0.5, 0), a collider at (0, 1, 0) sits at (0, 1.5, 0) in the
  // compound.
  btTransform toBody(btQuaternion::getIdentity(), Bt(-b.centerOfMass));
  for (uint32_t c : b.attached) {
    ColliderRec& r = colliders[c];
    // ColliderRec::body holds the slot plus one, with 0 for no body. A disabled collider is left
    // out of the compound but stays in attached, so a later rebuild can bring it back.
    if (!r.alive || r.body != slot + 1 || !r.enabled) continue;
    b.compound->addChildShape(toBody * Bt(r.pose) * ShapeOffset(r), r.btShape);
    // Pushed in step with addChildShape, so children[i] names the collider behind child i of the
    // compound.
    b.children.push_back(c);
    b.mask |= LayerBit(r.layer);
  }
  if (b.children.empty()) {
    b.compound->addChildShape(btTransform::getIdentity(), &placeholder);
    b.children.push_back(UINT32_MAX);
  }
  b.compound->recalculateLocalAabb();
  b.rb->setCollisionShape(b.compound);
  // Both branches end in ApplyBodyFlags, so mass and inertia follow the new shape even for a
  // disabled body.
  if (was || b.enabled) AddBodyObject(slot);
  else ApplyBodyFlags(slot);
}

// --- bodies ----------------------------------------------------------------------------------

BodyId PhysicsWorld::CreateBody(const BodyDesc& d) {
  Impl& m = *impl_;
  if (m.inBullet) { log::Error("physics: CreateBody during the physics step refused"); return {}; }
  if (!Finite(d.pose.position) || !Finite(d.centerOfMass)) { log::Error("physics: CreateBody refused: pose is not finite"); return {}; }
  uint32_t slot;
  if (!m.freeBodies.empty()) { slot = m.freeBodies.back(); m.freeBodies.pop_back(); }
  else { slot = uint32_t(m.bodies.size()); m.bodies.emplace_back(); }
  BodyRec& b = m.bodies[slot];
  // The generation outlives the reset of a reused slot, since it is what tells this body's ids
  // from those of the slot's earlier occupants.
  uint32_t gen = b.generation;
  b = BodyRec{};
  b.generation = gen;
  b.alive = true;
  b.owner = d.owner;
  b.centerOfMass = d.centerOfMass;
  b.mass = d.mass;
  // A bad mass, NaN included, is replaced here, whereas SetMass refuses it and keeps the old one.
  if (!(b.mass > 0) || !std::isfinite(b.mass)) {
    log::Warning("physics: body mass must be positive; using 1");
    b.mass = 1;
  }
  b.kinematic = d.kinematic;
  b.useGravity = d.useGravity;
  b.drag = std::max(0.0f, d.drag);
  b.angularDrag = std::max(0.0f, d.angularDrag);
  b.compound = new btCompoundShape(true, 4);
  // No motion state is given, so poses are read from and written to the Bullet body directly. The
  // inertia is left at zero here; RebuildBody below leads to ApplyBodyFlags, which computes it for
  // a dynamic body.
  btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.compound);
  b.rb = new btRigidBody(info);
  b.rb->setUserIndex(int(slot));
  b.rb->setUserIndex2(kBodyObject);
  b.rb->setFriction(0.6f);
  b.rb->setRestitution(0.0f);
  Pose p = d.pose;
  // Bullet's transform is the pose moved to the centre of mass. An unrotated body at (10, 0, 0)
  // with centre of mass (0, 1, 0) is stored at (10, 1, 0), and BodyPose takes the offset off
  // again.
  b.rb->setWorldTransform(Bt(p) * btTransform(btQuaternion::getIdentity(), Bt(b.centerOfMass)));
  ++m.liveBodies;
  m.RebuildBody(slot);
  return {slot, b.generation};
}

// Whatever refers to the body goes first: joints and actions are removed and colliders are
// released to stand alone. Only then are the Bullet objects deleted and the slot freed.
void PhysicsWorld::DestroyBody(BodyId id) {
  Impl& m = *impl_;
  BodyRec* b = m.Get(id);
  if (!b) return;
  // While stepping, the request is only queued, so the body and its id stay valid for now.
  if (m.stepping) { m.deferredBodies.push_back(id); return; }
  for (uint32_t j = 0; j < m.joints.size(); ++j) {
    JointRec& jr = m.joints[j];
    if (jr.alive && (jr.a == id.index + 1 || jr.b == id.index + 1)) DestroyJoint({j, jr.generation});
  }
  for (size_t i = 0; i < m.actions.size();) {
    // The index advances only past entries that stay, because erase moves the next one into place
    // i. Actions hold the plain slot, not slot plus one as joints and colliders do.
    if (m.actions[i].body != id.index) { ++i; continue; }
    Impl::Action a = m.actions[i];
    m.actions.erase(m.actions.begin() + long(i));
    m.world->removeAction(a.action);
    if (a.onBodyGone) a.onBodyGone();
  }
  std::vector<uint32_t> all = b->attached;
  for (uint32_t c : all) {
    ColliderRec& r = m.colliders[c];
    if (!r.alive || r.body != id.index + 1) continue;
    // An attached collider's pose is relative to its body, so it is turned into a world pose while
    // the link and the Bullet body still exist.
    r.pose = ColliderPose(m.IdOf(c));
    r.body = 0;
    FreeShape(r);
    r.btShape = MakeShape(r, false);
    r.object->setCollisionShape(r.btShape);
    r.object->setWorldTransform(Bt(r.pose) * ShapeOffset(r));
    m.AddColliderObject(c);
  }
  b = &m.bodies[id.index];
  m.RemoveBodyObject(id.index);
  delete b->rb;
  delete b->compound;
  b->rb = nullptr;
  b->compound = nullptr;
  b->children.clear();
  b->attached.clear();
  b->alive = false;
  b->owner = nullptr;
  // The new generation makes outstanding ids stale. On wrap-around it goes to 1, skipping 0.
  b->generation = b->generation + 1 == 0 ? 1 : b->generation + 1;
  m.freeBodies.push_back(id.index);
  --m.liveBodies;
}

bool PhysicsWorld::IsValid(BodyId id) const { return impl_->Get(id) != nullptr; }
size_t PhysicsWorld::BodyCount() const { return impl_->liveBodies; }
void* PhysicsWorld::BodyOwner(BodyId id) const {
  const BodyRec* b = impl_->Get(id);
  return b ? b->owner : nullptr;
}

bool PhysicsWorld::AttachCollider(ColliderId cid, BodyId bid, const Pose& local) {
  Impl& m = *impl_;
  ColliderRec* r = m.Get(cid);
  BodyRec* b = m.Get(bid);
  if (!r || !b) { log::Error("physics: AttachCollider with a stale collider or body"); return false; }
  if (r->trigger) return false;  // triggers stand alone and follow their owner
  // Already on this body: only the local pose changes, and attached must not get a second entry.
  if (r->body == bid.index + 1) {
    r->pose = local;
    m.RebuildBody(bid.index);
    return true;
  }
  if (r->body) { log::Error("physics: AttachCollider refused: the collider already belongs to another body; detach it first"); return false; }
  // The collider's own object leaves the world, as from now on the shape collides through the
  // body's compound.
  m.RemoveColliderObject(cid.index);
  r->body = bid.index + 1;
  r->pose = local;
  // A mesh takes a different shape on a body than standing alone, so it is remade here; the other
  // types keep theirs.
  if (r->shape.type == ShapeType::Mesh) {
    FreeShape(*r);
    r->btShape = MakeShape(*r, true);
    r->object->setCollisionShape(r->btShape);
  }
  b->attached.push_back(cid.index);
  b->rb->setUserIndex3(int(r->group));
  m.RebuildBody(bid.index);
  return true;
}

void PhysicsWorld::DetachCollider(ColliderId cid) {
  Impl& m = *impl_;
  ColliderRec* r = m.Get(cid);
  if (!r || !r->body) return;
  uint32_t slot = r->body - 1;
  // Read before the link is cut, since the world pose depends on the body.
  r->pose = ColliderPose(cid);
  BodyRec& b = m.bodies[slot];
  b.attached.erase(std::remove(b.attached.begin(), b.attached.end(), cid.index), b.attached.end());
  r->body = 0;
  // The rebuild comes before FreeShape, so the compound no longer points at the shape when it is
  // released.
  m.RebuildBody(slot);
  FreeShape(*r);
  r->btShape = MakeShape(*r, false);
  r->object->setCollisionShape(r->btShape);
  r->object->setWorldTransform(Bt(r->pose) * ShapeOffset(*r));
  m.AddColliderObject(cid.index);
}

Pose PhysicsWorld::BodyPose(BodyId id) const {
  const BodyRec* b = impl_->Get(id);
  if (!b) return {};
  // Undoes the centre-of-mass offset that CreateBody and SetBodyPose apply; a stale id gives a
  // default pose.
  btTransform t = b->rb->getWorldTransform() * btTransform(btQuaternion::getIdentity(), Bt(-b->centerOfMass));
  return Gl(t);
}

void PhysicsWorld::SetBodyPose(BodyId id, const Pose& pose) {
  Impl& m = *impl_;
  BodyRec* b = m.Get(id);
  if (!b) return;
  if (!Finite(pose.position)) { log::Error("physics: SetBodyPose with a non-finite position ignored"); return; }
  btTransform t = Bt(pose) * btTransform(btQuaternion::getIdentity(), Bt(b->centerOfMass));
  b->rb->setWorldTransform(t);
  // Bullet gives a kinematic body, as each step begins, the velocity that takes it from its
  // interpolation pose (where the last step left it) to here, so what it pushes or carries feels
  // its motion; a velocity set here would be overwritten. A jump no body travels in a step is a
  // teleport: it starts at rest.
  const btVector3 travel = t.getOrigin() - b->rb->getInterpolationWorldTransform().getOrigin();
  // With a last step of 0.02 s the limit is 3 units: a kinematic move of 2 keeps the old
  // interpolation pose and yields a velocity of 100, while a move of 4 counts as a teleport. A
  // dynamic body has it reset on each call, so posing it adds no speed.
  if (!b->kinematic || travel.length() > kMaxKinematicSpeed * m.lastDt) b->rb->setInterpolationWorldTransform(t);
  // Refreshes the broadphase box at once, so queries made before the next step find the body in
  // its new place.
  if (b->inWorld) m.world->updateSingleAabb(b->rb);
  b->rb->activate(true);
}

void PhysicsWorld::SetBodyEnabled(BodyId id, bool enabled) {
  Impl& m = *impl_;
  BodyRec* b = m.Get(id);
  if (!b || b->enabled == enabled) return;
  b->enabled = enabled;
  if (enabled) m.AddBodyObject(id.index);
  else m.RemoveBodyObject(id.index);
}

glm::vec3 PhysicsWorld::Velocity(BodyId id) const {
  const BodyRec* b = impl_->Get(id);
  return b ? Gl(b->rb->getLinearVelocity()) : glm::vec3(0);
}
void PhysicsWorld::SetVelocity(BodyId id, glm::vec3 v) {
  BodyRec* b = impl_->Get(id);
  if (!b) return;
  if (!Finite(v)) { log::Error("physics: SetVelocity with a non-finite vector ignored"); return; }
  b->rb->setLinearVelocity(Bt(v));
  b->rb->activate(true);
}
glm::vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
  const BodyRec* b = impl_->Get(id);
  return b ? Gl(b->rb->getAngularVelocity()) : glm::vec3(0);
}
void PhysicsWorld::SetAngularVelocity(BodyId id, glm::vec3 w) {
  BodyRec* b = impl_->Get(id);
  if (!b) return;
  if (!Finite(w)) { log::Error("physics: SetAngularVelocity with a non-finite vector ignored"); return; }
  b->rb->setAngularVelocity(Bt(w));
  b->rb->activate(true);
}
float PhysicsWorld::Mass(BodyId id) const {
  const BodyRec* b = impl_->Get(id);
  // Taken from the record, because Bullet is given mass 0 while the body is kinematic.
  return b ? b->mass : 0;
}
void PhysicsWorld::SetMass(BodyId id, float mass) {
  BodyRec* b = impl_->Get(id);
  if (!b) return;
  if (!(mass > 0) || !std::isfinite(mass)) { log::Error("physics: SetMass needs a positive mass; ignored"); return; }
  b->mass = mass;
  // Recomputes the inertia for the new mass. For a kinematic body the mass just waits in the
  // record until it turns dynamic.
  impl_->ApplyBodyFlags(id.index);
}
bool PhysicsWorld::Kinematic(BodyId id) const {
  const BodyRec* b = impl_->Get(id);
  return b && b->kinematic;
}
void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
  Impl& m = *impl_;
  BodyRec* b = m.Get(id);
  if (!b || b->kinematic == kinematic) return;
  b->kinematic = kinematic;
  bool in = b->inWorld;
  // Bullet files a body as static or moving when it is added, so a change of kind needs a removal
  // and a fresh add.
  m.RemoveBodyObject(id.index);
  // Drops the velocity Bullet derived from the kinematic motion, so the body starts from rest
  // instead of flying off.
  if (!kinematic) {
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
  }
  if (in) m.AddBodyObject(id.index);
  else m.ApplyBodyFlags(id.index);
}
bool PhysicsWorld::UseGravity(BodyId id) const {
  const BodyRec* b = impl_->Get(id);
  return b && b->useGravity;
}
void PhysicsWorld::SetUseGravity(BodyId id, bool on) {
  BodyRec* b = impl_->Get(id);
  if (!b) return;
  b->useGravity = on;
  // This also wakes a dynamic body, so one that was asleep in mid-air starts to fall.
  impl_->ApplyBodyFlags(id.index);
}
float PhysicsWorld::Drag(BodyId id) const {
  const BodyRec* b = impl_->Get(id);
  return b ? b->drag : 0;
}
void PhysicsWorld::SetDrag(BodyId id, float drag) {
  BodyRec* b = impl_->Get(id);
  if (!b || !std::isfinite(drag)) return;
  b->drag = std::max(0.0f, drag);
  // setDamping takes both values together, so the unchanged angular one is passed again.
  b->rb->setDamping(DragToDamping(b->drag), DragToDamping(b->angularDrag));
}
float PhysicsWorld::AngularDrag(BodyId id) const {
  const BodyRec* b = impl_->Get(id);
  return b ? b->angularDrag : 0;
}
void PhysicsWorld::SetAngularDrag(BodyId id, float drag) {
  BodyRec* b = impl_->Get(id);
  if (!b || !std::isfinite(drag)) return;
  b->angularDrag = std::max(0.0f, drag);
  b->rb->setDamping(DragToDamping(b->drag), DragToDamping(b->angularDrag));
}
glm::vec3 PhysicsWorld::CenterOfMass(BodyId id) const {
  const BodyRec* b = impl_->Get(id);
  // This is a world position, while SetCenterOfMass takes a point local to the body.
  return b ? Gl(b->rb->getWorldTransform().getOrigin()) : glm::vec3(0);
}
void PhysicsWorld::SetCenterOfMass(BodyId id, glm::vec3 local) {
  Impl& m = *impl_;
  BodyRec* b = m.Get(id);
  if (!b || !Finite(local)) return;
  // Read before centerOfMass changes, because BodyPose subtracts the stored offset. For a body at
  // height 2, moving the centre from 0 to -0.5 puts Bullet's origin at 1.5, and BodyPose still
  // reports 2.
  Pose p = BodyPose(id);
  b->centerOfMass = local;
  b->rb->setWorldTransform(Bt(p) * btTransform(btQuaternion::getIdentity(), Bt(local)));
  m.RebuildBody(id.index);
}
void PhysicsWorld::WakeUp(BodyId id) {
  if (BodyRec* b = impl_->Get(id)) b->rb->activate(true);
}

// --- forces ----------------------------------------------------------------------------------

void PhysicsWorld::AddForce(BodyId id, glm::vec3 f, ForceMode mode) {
  BodyRec* b = impl_->Get(id);
  if (!b || b->kinematic) return;
  if (!Finite(f)) { log::Error("physics: AddForce with a non-finite vector ignored"); return; }
  btRigidBody* rb = b->rb;
  rb->activate(true);
  switch (mode) {
    case ForceMode::Force: rb->applyCentralForce(Bt(f)); break;
    // Scaling by mass cancels Bullet's division by it: an acceleration of 10 on a mass of 800 is
    // applied as a force of 8000. Forces act over the next step, whereas the impulses below change
    // the velocity immediately.
    case ForceMode::Acceleration: rb->applyCentralForce(Bt(f * b->mass)); break;
    case ForceMode::Impulse: rb->applyCentralImpulse(Bt(f)); break;
    case ForceMode::VelocityChange: rb->applyCentralImpulse(Bt(f * b->mass)); break;
  }
}

void PhysicsWorld::AddForceAtPosition(BodyId id, glm::vec3 f, glm::vec3 point, ForceMode mode) {
  BodyRec* b = impl_->Get(id);
  if (!b || b->kinematic) return;
  if (!Finite(f) || !Finite(point)) { log::Error("physics: AddForceAtPosition with a non-finite vector ignored"); return; }
  btRigidBody* rb = b->rb;
  rb->activate(true);
  // Bullet wants the lever arm from the centre of mass in world axes, not the world point itself.
  btVector3 rel = Bt(point) - rb->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: rb->applyForce(Bt(f), rel); break;
    case ForceMode::Acceleration: rb->applyForce(Bt(f * b->mass), rel); break;
    case ForceMode::Impulse: rb->applyImpulse(Bt(f), rel); break;
    case ForceMode::VelocityChange: rb->applyImpulse(Bt(f * b->mass), rel); break;
  }
}

void PhysicsWorld::AddTorque(BodyId id, glm::vec3 t, ForceMode mode) {
  BodyRec* b = impl_->Get(id);
  if (!b || b->kinematic) return;
  if (!Finite(t)) { log::Error("physics: AddTorque with a non-finite vector ignored"); return; }
  btRigidBody* rb = b->rb;
  rb->activate(true);
  switch (mode) {
    case ForceMode::Force: rb->applyTorque(Bt(t)); break;
    case ForceMode::Impulse: rb->applyTorqueImpulse(Bt(t)); break;
    // The two mass-independent modes bypass the inertia tensor and change the spin directly. An
    // acceleration of 5 with a last step of 0.02 s adds 0.1 at once.
    case ForceMode::Acceleration: rb->setAngularVelocity(rb->getAngularVelocity() + Bt(t) * impl_->lastDt); break;
    case ForceMode::VelocityChange: rb->setAngularVelocity(rb->getAngularVelocity() + Bt(t)); break;
  }
}

void PhysicsWorld::AddExplosionForce(BodyId id, float strength, glm::vec3 centre, float radius,
                                     float upwards, ForceMode mode) {
  BodyRec* b = impl_->Get(id);
  if (!b || b->kinematic) return;
  if (!Finite(centre) || !std::isfinite(strength) || !std::isfinite(radius) || !std::isfinite(upwards)) {
    log::Error("physics: AddExplosionForce with non-finite arguments ignored");
    return;
  }
  if (radius < 0) { log::Error("physics: AddExplosionForce with a negative radius ignored"); return; }
  glm::vec3 p = Gl(b->rb->getCenterOfMassPosition());
  float dist = glm::length(p - centre);
  // A radius of 0 means unlimited reach at full strength; otherwise a body is judged by its centre
  // of mass, not its surface.
  if (radius > 0 && dist > radius) return;
  // Linear falloff: with radius 10, distance 4 and strength 500, the factor is 0.6 and the push is
  // 300.
  float falloff = radius > 0 ? 1.0f - dist / radius : 1.0f;
  // Lowering the origin tilts the push upwards; the falloff above still uses the true centre.
  glm::vec3 from = centre - glm::vec3(0, upwards, 0);
  glm::vec3 dir = p - from;
  float len = glm::length(dir);
  // A body right at the origin has no direction to normalise, so it is pushed straight up.
  dir = len > 1e-6f ? dir / len : glm::vec3(0, 1, 0);
  AddForce(id, dir * (strength * falloff), mode);
}

}  // namespace engine::physics
