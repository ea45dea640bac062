// Creation, destruction and settings of colliders, bodies and joints, and the step.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <string>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

namespace engine::physics {
namespace {

btVector3 Bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::vec3 Gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
glm::quat Gl(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
btTransform Bt(const Pose& p) { return btTransform(Bt(glm::normalize(p.rotation)), Bt(p.position)); }
Pose Gl(const btTransform& t) { return {Gl(t.getOrigin()), Gl(t.getRotation())}; }

// Which pairs Bullet looks at: objects of one scene tree (a person and its limbs, a car and the
// driver seated in it) never collide with each other, and two objects that do not move under
// physics (static or kinematic) have nothing to solve. Layers otherwise collide with everything.
struct SameTreeFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    if (o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject()) return false;
    int g0 = o0->getUserIndex3();
    int g1 = o1->getUserIndex3();
    return g0 == 0 || g0 != g1;
  }
};
SameTreeFilter sameTreeFilter;

float MaxAbs(glm::vec3 v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

// Bullet's damping keeps (1 - d)^dt of the velocity per step; the drag the game sets keeps
// 1 / (1 + drag * dt). Equal for the fixed step.
float DragToDamping(float drag) {
  if (!(drag > 0)) return 0;
  float keep = 1.0f / (1.0f + drag * kFixedStep);
  return std::clamp(1.0f - std::pow(keep, 1.0f / kFixedStep), 0.0f, 1.0f);
}

bool ValidShape(const Shape& s, glm::vec3 scale, std::string& why) {
  if (!Finite(scale) || MaxAbs(scale) <= 0) { why = "scale must be finite and non-zero"; return false; }
  if (!Finite(s.center)) { why = "centre is not finite"; return false; }
  switch (s.type) {
    case ShapeType::Box:
      if (!Finite(s.size) || s.size.x <= 0 || s.size.y <= 0 || s.size.z <= 0) { why = "box size must be positive"; return false; }
      break;
    case ShapeType::Sphere:
      if (!Finite(s.radius) || s.radius <= 0) { why = "sphere radius must be positive"; return false; }
      break;
    case ShapeType::Capsule:
      if (!Finite(s.radius) || s.radius <= 0 || !Finite(s.height) || s.height < 0) { why = "capsule radius must be positive and height not negative"; return false; }
      break;
    case ShapeType::Mesh:
      if (!s.mesh || s.mesh->indices.size() < 3 || s.mesh->indices.size() % 3 != 0) { why = "mesh needs whole triangles"; return false; }
      for (uint32_t i : s.mesh->indices) if (i >= s.mesh->vertices.size()) { why = "mesh index out of range"; return false; }
      for (auto& v : s.mesh->vertices) if (!Finite(v)) { why = "mesh vertex not finite"; return false; }
      break;
  }
  return true;
}

// Builds the Bullet shape. Standalone meshes keep their triangles; meshes on bodies become hulls.
btCollisionShape* MakeShape(ColliderRec& r, bool onBody) {
  const Shape& s = r.shape;
  glm::vec3 k = glm::abs(r.scale);
  switch (s.type) {
    case ShapeType::Box: return new btBoxShape(Bt(s.size * k * 0.5f));
    case ShapeType::Sphere: return new btSphereShape(s.radius * MaxAbs(k));
    case ShapeType::Capsule: {
      float radius = s.radius * std::max(k.x, k.z);
      float cyl = std::max(0.0f, s.height * k.y - 2 * radius);
      return new btCapsuleShape(radius, cyl);
    }
    case ShapeType::Mesh: {
      if (onBody) {
        auto* hull = new btConvexHullShape();
        for (auto& v : s.mesh->vertices) hull->addPoint(Bt(v * k), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        return hull;
      }
      r.meshVertices.clear();
      for (auto& v : s.mesh->vertices) {
        glm::vec3 w = v * k;
        r.meshVertices.insert(r.meshVertices.end(), {w.x, w.y, w.z});
      }
      r.meshIndices.assign(s.mesh->indices.begin(), s.mesh->indices.end());
      r.meshArray = new btTriangleIndexVertexArray(
          static_cast<int>(r.meshIndices.size() / 3), r.meshIndices.data(), 3 * sizeof(int),
          static_cast<int>(r.meshVertices.size() / 3), r.meshVertices.data(), 3 * sizeof(float));
      return new btBvhTriangleMeshShape(r.meshArray, true);
    }
  }
  return nullptr;
}

void FreeShape(ColliderRec& r) {
  delete r.btShape;
  r.btShape = nullptr;
  delete r.meshArray;
  r.meshArray = nullptr;
}

// The shape's own frame inside the owner frame.
btTransform ShapeOffset(const ColliderRec& r) {
  return btTransform(btQuaternion::getIdentity(), Bt(r.shape.center * r.scale));
}

}  // namespace

Shape Shape::Box(glm::vec3 size, glm::vec3 center) {
  Shape s;
  s.type = ShapeType::Box;
  s.size = size;
  s.center = center;
  return s;
}
Shape Shape::Sphere(float radius, glm::vec3 center) {
  Shape s;
  s.type = ShapeType::Sphere;
  s.radius = radius;
  s.center = center;
  return s;
}
Shape Shape::Capsule(float radius, float height, glm::vec3 center) {
  Shape s;
  s.type = ShapeType::Capsule;
  s.radius = radius;
  s.height = height;
  s.center = center;
  return s;
}
Shape Shape::Mesh(std::shared_ptr<const MeshData> mesh) {
  Shape s;
  s.type = ShapeType::Mesh;
  s.mesh = std::move(mesh);
  return s;
}

// ---------------------------------------------------------------------------------------------
// Impl helpers

int PhysicsWorld::Impl::ColliderSlot(const btCollisionObject* object, int childIndex) const {
  if (!object) return -1;
  int slot = object->getUserIndex();
  if (object->getUserIndex2() == kStandaloneCollider) return slot;
  if (object->getUserIndex2() != kBodyObject || slot < 0 || slot >= int(bodies.size())) return -1;
  const BodyRec& b = bodies[slot];
  if (childIndex >= 0 && childIndex < int(b.children.size())) {
    uint32_t c = b.children[childIndex];
    return c == UINT32_MAX ? -1 : int(c);
  }
  if (b.children.size() == 1 && b.children[0] != UINT32_MAX) return int(b.children[0]);
  return -1;
}

void PhysicsWorld::Impl::FillHit(uint32_t slot, Hit& hit) const {
  const ColliderRec& c = colliders[slot];
  hit.collider = IdOf(slot);
  hit.colliderOwner = c.owner;
  if (c.body) {
    hit.body = BodyIdOf(c.body - 1);
    hit.bodyOwner = bodies[c.body - 1].owner;
  }
}

bool PhysicsWorld::Impl::Passes(uint32_t slot, uint32_t mask, Triggers triggers) const {
  const ColliderRec& c = colliders[slot];
  if (!c.alive || !c.enabled) return false;
  if (!(LayerBit(c.layer) & mask)) return false;
  if (c.trigger && triggers == Triggers::Ignore) return false;
  return true;
}

void PhysicsWorld::Impl::AddColliderObject(uint32_t slot) {
  ColliderRec& c = colliders[slot];
  if (c.inWorld || !c.enabled || c.body || !c.object) return;
  // Triggers pair with nothing in the broadphase: their overlaps are tested once a step.
  int mask = c.trigger ? 0 : -1;
  world->addCollisionObject(c.object, int(LayerBit(c.layer)), mask);
  c.inWorld = true;
}

void PhysicsWorld::Impl::RemoveColliderObject(uint32_t slot) {
  ColliderRec& c = colliders[slot];
  if (!c.inWorld) return;
  world->removeCollisionObject(c.object);
  c.inWorld = false;
}

void PhysicsWorld::Impl::ApplyBodyFlags(uint32_t slot) {
  BodyRec& b = bodies[slot];
  btRigidBody* rb = b.rb;
  int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.kinematic) {
    rb->setMassProps(0, btVector3(0, 0, 0));  // (this marks it static; kinematic is what we mean)
    rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb->setActivationState(DISABLE_DEACTIVATION);
  } else {
    rb->setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    b.compound->calculateLocalInertia(b.mass, inertia);
    rb->setMassProps(b.mass, inertia);
    rb->updateInertiaTensor();
    rb->forceActivationState(ACTIVE_TAG);
    rb->activate(true);
  }
  rb->setFlags(b.useGravity ? (rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY) : (rb->getFlags() | BT_DISABLE_WORLD_GRAVITY));
  rb->setGravity(b.useGravity && !b.kinematic ? world->getGravity() : btVector3(0, 0, 0));
  rb->setDamping(DragToDamping(b.drag), DragToDamping(b.angularDrag));
}

void PhysicsWorld::Impl::AddBodyObject(uint32_t slot) {
  BodyRec& b = bodies[slot];
  if (b.inWorld || !b.enabled) return;
  bool hasColliders = std::any_of(b.children.begin(), b.children.end(), [](uint32_t c) { return c != UINT32_MAX; });
  int group = hasColliders ? int(b.mask) : 0;
  int mask = hasColliders ? -1 : 0;
  ApplyBodyFlags(slot);  // Bullet files the body as static or moving when it is added
  world->addRigidBody(b.rb, group, mask);
  ApplyBodyFlags(slot);  // addRigidBody resets the gravity of a body
  b.inWorld = true;
}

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
  RemoveBodyObject(slot);
  while (b.compound->getNumChildShapes() > 0) b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
  static btSphereShape placeholder(0.05f);
  b.children.clear();
  b.mask = 0;
  btTransform toBody(btQuaternion::getIdentity(), Bt(-b.centerOfMass));
  for (uint32_t c : b.attached) {
    ColliderRec& r = colliders[c];
    if (!r.alive || r.body != slot + 1 || !r.enabled) continue;
    b.compound->addChildShape(toBody * Bt(r.pose) * ShapeOffset(r), r.btShape);
    b.children.push_back(c);
    b.mask |= LayerBit(r.layer);
  }
  if (b.children.empty()) {
    b.compound->addChildShape(btTransform::getIdentity(), &placeholder);
    b.children.push_back(UINT32_MAX);
  }
  b.compound->recalculateLocalAabb();
  b.rb->setCollisionShape(b.compound);
  if (was || b.enabled) AddBodyObject(slot);
  else ApplyBodyFlags(slot);
}

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.config = new btDefaultCollisionConfiguration();
  m.dispatcher = new btCollisionDispatcher(m.config);
  m.broadphase = new btDbvtBroadphase();
  m.solver = new btSequentialImpulseConstraintSolver();
  m.world = new btDiscreteDynamicsWorld(m.dispatcher, m.broadphase, m.solver, m.config);
  m.world->setGravity(btVector3(0, -9.81f, 0));
  m.broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&sameTreeFilter);
  // Ghost objects and sweeps need the pair cache to know about ghosts.
  m.world->getDispatchInfo().m_allowedCcdPenetration = 0.0001f;
}

PhysicsWorld::~PhysicsWorld() {
  Impl& m = *impl_;
  for (uint32_t i = 0; i < m.joints.size(); ++i) {
    if (m.joints[i].alive) DestroyJoint({i, m.joints[i].generation});
  }
  for (uint32_t i = 0; i < m.bodies.size(); ++i) {
    if (m.bodies[i].alive) DestroyBody({i, m.bodies[i].generation});
  }
  for (uint32_t i = 0; i < m.colliders.size(); ++i) {
    if (m.colliders[i].alive) DestroyCollider({i, m.colliders[i].generation});
  }
  delete m.world;
  delete m.solver;
  delete m.broadphase;
  delete m.dispatcher;
  delete m.config;
}

void PhysicsWorld::SetGravity(glm::vec3 g) {
  if (!Finite(g)) { log::Error("physics: SetGravity with a non-finite vector ignored"); return; }
  Impl& m = *impl_;
  m.world->setGravity(Bt(g));
  for (uint32_t i = 0; i < m.bodies.size(); ++i) if (m.bodies[i].alive) m.ApplyBodyFlags(i);
}
glm::vec3 PhysicsWorld::Gravity() const { return Gl(impl_->world->getGravity()); }

// --- colliders -------------------------------------------------------------------------------

ColliderId PhysicsWorld::CreateCollider(const ColliderDesc& d) {
  Impl& m = *impl_;
  if (m.inBullet) { log::Error("physics: CreateCollider during the physics step refused; create it in Update or a callback"); return {}; }
  std::string why;
  if (!ValidShape(d.shape, d.scale, why)) { log::Error("physics: CreateCollider refused: " + why); return {}; }
  if (!Finite(d.pose.position) || !std::isfinite(d.pose.rotation.w)) { log::Error("physics: CreateCollider refused: pose is not finite"); return {}; }
  if (d.layer < 0 || d.layer >= kLayerCount) { log::Error("physics: CreateCollider refused: layer " + std::to_string(d.layer) + " is outside 0..31"); return {}; }
  uint32_t slot;
  if (!m.freeColliders.empty()) { slot = m.freeColliders.back(); m.freeColliders.pop_back(); }
  else { slot = uint32_t(m.colliders.size()); m.colliders.emplace_back(); }
  ColliderRec& r = m.colliders[slot];
  uint32_t gen = r.generation;
  r = ColliderRec{};
  r.generation = gen;
  r.alive = true;
  r.serial = m.nextSerial++;
  r.shape = d.shape;
  r.scale = d.scale;
  r.layer = d.layer;
  r.trigger = d.trigger;
  r.group = d.group;
  r.owner = d.owner;
  r.pose = d.pose;
  r.btShape = MakeShape(r, false);
  r.object = new btCollisionObject();
  r.object->setCollisionShape(r.btShape);
  r.object->setWorldTransform(Bt(r.pose) * ShapeOffset(r));
  r.object->setUserIndex(int(slot));
  r.object->setUserIndex2(kStandaloneCollider);
  r.object->setUserIndex3(int(r.group));
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  r.object->setCollisionFlags(flags);
  ++m.liveColliders;
  m.AddColliderObject(slot);
  return {slot, r.generation};
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
  Impl& m = *impl_;
  ColliderRec* r = m.Get(id);
  if (!r) return;
  if (m.stepping) { m.deferredColliders.push_back(id); return; }
  if (r->body) DetachCollider(id);
  m.RemoveColliderObject(id.index);
  m.ForgetPairs(id.index);
  delete r->object;
  r->object = nullptr;
  FreeShape(*r);
  r->alive = false;
  r->owner = nullptr;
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
  r->recover = true;
  if (!enabled) m.ForgetPairs(id.index);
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
  if (r->inWorld) { m.RemoveColliderObject(id.index); m.AddColliderObject(id.index); }
}
int PhysicsWorld::ColliderLayer(ColliderId id) const {
  const ColliderRec* r = impl_->Get(id);
  return r ? r->layer : 0;
}

void PhysicsWorld::SetColliderShape(ColliderId id, const Shape& shape, glm::vec3 scale) {
  Impl& m = *impl_;
  ColliderRec* r = m.Get(id);
  if (!r) return;
  std::string why;
  if (!ValidShape(shape, scale, why)) { log::Error("physics: SetColliderShape refused: " + why); return; }
  bool in = r->inWorld;
  m.RemoveColliderObject(id.index);
  btCollisionShape* old = r->btShape;
  btTriangleIndexVertexArray* oldMesh = r->meshArray;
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
  return r ? &r->shape : nullptr;
}

void PhysicsWorld::SetColliderGroup(ColliderId id, uint32_t group) {
  Impl& m = *impl_;
  ColliderRec* r = m.Get(id);
  if (!r || r->group == group) return;
  r->group = group;
  btCollisionObject* o = r->body ? static_cast<btCollisionObject*>(m.bodies[r->body - 1].rb) : r->object;
  o->setUserIndex3(int(group));
  // Pairs made under the old group are thrown away and found again under the new one.
  if (o->getBroadphaseHandle()) m.broadphase->getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), m.dispatcher);
}

void PhysicsWorld::SetColliderPose(ColliderId id, const Pose& pose) {
  Impl& m = *impl_;
  ColliderRec* r = m.Get(id);
  if (!r) return;
  if (!Finite(pose.position)) { log::Error("physics: SetColliderPose with a non-finite position ignored"); return; }
  r->pose = pose;
  if (r->body) { m.RebuildBody(r->body - 1); return; }
  // A collider that moves is kinematic from now on, so what rests on it wakes up.
  int flags = r->object->getCollisionFlags();
  if (flags & btCollisionObject::CF_STATIC_OBJECT) {
    r->object->setCollisionFlags((flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT);
    r->object->setActivationState(DISABLE_DEACTIVATION);
  }
  r->object->setWorldTransform(Bt(pose) * ShapeOffset(*r));
  if (r->inWorld) m.world->updateSingleAabb(r->object);
  r->recover = true;
}

Pose PhysicsWorld::ColliderPose(ColliderId id) const {
  const Impl& m = *impl_;
  const ColliderRec* r = m.Get(id);
  if (!r) return {};
  if (!r->body) return r->pose;
  Pose body = BodyPose(m.BodyIdOf(r->body - 1));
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

// --- bodies ----------------------------------------------------------------------------------

BodyId PhysicsWorld::CreateBody(const BodyDesc& d) {
  Impl& m = *impl_;
  if (m.inBullet) { log::Error("physics: CreateBody during the physics step refused"); return {}; }
  if (!Finite(d.pose.position) || !Finite(d.centerOfMass)) { log::Error("physics: CreateBody refused: pose is not finite"); return {}; }
  uint32_t slot;
  if (!m.freeBodies.empty()) { slot = m.freeBodies.back(); m.freeBodies.pop_back(); }
  else { slot = uint32_t(m.bodies.size()); m.bodies.emplace_back(); }
  BodyRec& b = m.bodies[slot];
  uint32_t gen = b.generation;
  b = BodyRec{};
  b.generation = gen;
  b.alive = true;
  b.owner = d.owner;
  b.centerOfMass = d.centerOfMass;
  b.mass = d.mass;
  if (!(b.mass > 0) || !std::isfinite(b.mass)) {
    log::Warning("physics: body mass must be positive; using 1");
    b.mass = 1;
  }
  b.kinematic = d.kinematic;
  b.useGravity = d.useGravity;
  b.drag = std::max(0.0f, d.drag);
  b.angularDrag = std::max(0.0f, d.angularDrag);
  b.compound = new btCompoundShape(true, 4);
  btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.compound);
  b.rb = new btRigidBody(info);
  b.rb->setUserIndex(int(slot));
  b.rb->setUserIndex2(kBodyObject);
  b.rb->setFriction(0.6f);
  b.rb->setRestitution(0.0f);
  Pose p = d.pose;
  b.rb->setWorldTransform(Bt(p) * btTransform(btQuaternion::getIdentity(), Bt(b.centerOfMass)));
  ++m.liveBodies;
  m.RebuildBody(slot);
  return {slot, b.generation};
}

void PhysicsWorld::DestroyBody(BodyId id) {
  Impl& m = *impl_;
  BodyRec* b = m.Get(id);
  if (!b) return;
  if (m.stepping) { m.deferredBodies.push_back(id); return; }
  for (uint32_t j = 0; j < m.joints.size(); ++j) {
    JointRec& jr = m.joints[j];
    if (jr.alive && (jr.a == id.index + 1 || jr.b == id.index + 1)) DestroyJoint({j, jr.generation});
  }
  for (size_t i = 0; i < m.actions.size();) {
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
  if (r->body == bid.index + 1) {
    r->pose = local;
    m.RebuildBody(bid.index);
    return true;
  }
  if (r->body) { log::Error("physics: AttachCollider refused: the collider already belongs to another body; detach it first"); return false; }
  m.RemoveColliderObject(cid.index);
  r->body = bid.index + 1;
  r->pose = local;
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
  r->pose = ColliderPose(cid);
  BodyRec& b = m.bodies[slot];
  b.attached.erase(std::remove(b.attached.begin(), b.attached.end(), cid.index), b.attached.end());
  r->body = 0;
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
  btTransform t = b->rb->getWorldTransform() * btTransform(btQuaternion::getIdentity(), Bt(-b->centerOfMass));
  return Gl(t);
}

void PhysicsWorld::SetBodyPose(BodyId id, const Pose& pose) {
  Impl& m = *impl_;
  BodyRec* b = m.Get(id);
  if (!b) return;
  if (!Finite(pose.position)) { log::Error("physics: SetBodyPose with a non-finite position ignored"); return; }
  btTransform t = Bt(pose) * btTransform(btQuaternion::getIdentity(), Bt(b->centerOfMass));
  if (b->kinematic) {
    // Bodies pushed by a kinematic one feel its motion through its velocity.
    btVector3 v = (t.getOrigin() - b->rb->getWorldTransform().getOrigin()) / m.lastDt;
    b->rb->setLinearVelocity(v);
  }
  b->rb->setWorldTransform(t);
  b->rb->setInterpolationWorldTransform(t);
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
  return b ? b->mass : 0;
}
void PhysicsWorld::SetMass(BodyId id, float mass) {
  BodyRec* b = impl_->Get(id);
  if (!b) return;
  if (!(mass > 0) || !std::isfinite(mass)) { log::Error("physics: SetMass needs a positive mass; ignored"); return; }
  b->mass = mass;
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
  m.RemoveBodyObject(id.index);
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
  return b ? Gl(b->rb->getWorldTransform().getOrigin()) : glm::vec3(0);
}
void PhysicsWorld::SetCenterOfMass(BodyId id, glm::vec3 local) {
  Impl& m = *impl_;
  BodyRec* b = m.Get(id);
  if (!b || !Finite(local)) return;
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
  if (radius > 0 && dist > radius) return;
  float falloff = radius > 0 ? 1.0f - dist / radius : 1.0f;
  glm::vec3 from = centre - glm::vec3(0, upwards, 0);
  glm::vec3 dir = p - from;
  float len = glm::length(dir);
  dir = len > 1e-6f ? dir / len : glm::vec3(0, 1, 0);
  AddForce(id, dir * (strength * falloff), mode);
}

// --- joints ----------------------------------------------------------------------------------

namespace {
JointId AddJoint(PhysicsWorld::Impl& m, btTypedConstraint* c, uint32_t a, uint32_t b) {
  uint32_t slot;
  if (!m.freeJoints.empty()) { slot = m.freeJoints.back(); m.freeJoints.pop_back(); }
  else { slot = uint32_t(m.joints.size()); m.joints.emplace_back(); }
  JointRec& j = m.joints[slot];
  j.alive = true;
  j.constraint = c;
  j.a = a;
  j.b = b;
  m.world->addConstraint(c, true);
  return {slot, j.generation};
}
}  // namespace

JointId PhysicsWorld::CreateHinge(BodyId a, BodyId b, glm::vec3 anchor, glm::vec3 axis) {
  Impl& m = *impl_;
  BodyRec* ba = m.Get(a);
  BodyRec* bb = m.Get(b);
  if (!ba) { log::Error("physics: CreateHinge needs a live first body"); return {}; }
  if (bool(b) && !bb) { log::Error("physics: CreateHinge with a stale second body"); return {}; }
  if (!Finite(anchor) || !Finite(axis) || glm::length(axis) < 1e-6f) { log::Error("physics: CreateHinge needs a finite anchor and a non-zero axis"); return {}; }
  axis = glm::normalize(axis);
  btTransform ia = ba->rb->getCenterOfMassTransform().inverse();
  btVector3 pa = ia * Bt(anchor);
  btVector3 xa = ia.getBasis() * Bt(axis);
  btHingeConstraint* h;
  if (bb) {
    btTransform ib = bb->rb->getCenterOfMassTransform().inverse();
    h = new btHingeConstraint(*ba->rb, *bb->rb, pa, ib * Bt(anchor), xa, ib.getBasis() * Bt(axis));
  } else {
    h = new btHingeConstraint(*ba->rb, pa, xa);
  }
  ba->rb->activate(true);
  return AddJoint(m, h, a.index + 1, bb ? b.index + 1 : 0);
}

JointId PhysicsWorld::CreateBallJoint(BodyId a, BodyId b, glm::vec3 anchor) {
  Impl& m = *impl_;
  BodyRec* ba = m.Get(a);
  BodyRec* bb = m.Get(b);
  if (!ba) { log::Error("physics: CreateBallJoint needs a live first body"); return {}; }
  if (bool(b) && !bb) { log::Error("physics: CreateBallJoint with a stale second body"); return {}; }
  if (!Finite(anchor)) { log::Error("physics: CreateBallJoint needs a finite anchor"); return {}; }
  btVector3 pa = ba->rb->getCenterOfMassTransform().inverse() * Bt(anchor);
  btPoint2PointConstraint* p;
  if (bb) p = new btPoint2PointConstraint(*ba->rb, *bb->rb, pa, bb->rb->getCenterOfMassTransform().inverse() * Bt(anchor));
  else p = new btPoint2PointConstraint(*ba->rb, pa);
  return AddJoint(m, p, a.index + 1, bb ? b.index + 1 : 0);
}

void PhysicsWorld::DestroyJoint(JointId id) {
  Impl& m = *impl_;
  if (id.index >= m.joints.size()) return;
  JointRec& j = m.joints[id.index];
  if (!j.alive || j.generation != id.generation) return;
  if (m.stepping) { m.deferredJoints.push_back(id); return; }
  m.world->removeConstraint(j.constraint);
  if (j.a) m.bodies[j.a - 1].rb->activate(true);
  if (j.b) m.bodies[j.b - 1].rb->activate(true);
  delete j.constraint;
  j.constraint = nullptr;
  j.alive = false;
  j.generation = j.generation + 1 == 0 ? 1 : j.generation + 1;
  m.freeJoints.push_back(id.index);
}

bool PhysicsWorld::IsValid(JointId id) const {
  const Impl& m = *impl_;
  return id.index < m.joints.size() && m.joints[id.index].alive && m.joints[id.index].generation == id.generation;
}

// --- bridge for engine/vehicle ---

btRigidBody* BulletBody(PhysicsWorld& world, BodyId id) {
  BodyRec* b = world.impl().Get(id);
  return b ? b->rb : nullptr;
}
btDiscreteDynamicsWorld* BulletWorld(PhysicsWorld& world) { return world.impl().world; }
void AddBodyAction(PhysicsWorld& world, BodyId body, btActionInterface* action, std::function<void()> onBodyGone) {
  PhysicsWorld::Impl& m = world.impl();
  if (!m.Get(body)) return;
  m.actions.push_back({body.index, action, std::move(onBodyGone)});
  m.world->addAction(action);
}
void RemoveBodyAction(PhysicsWorld& world, btActionInterface* action) {
  PhysicsWorld::Impl& m = world.impl();
  for (size_t i = 0; i < m.actions.size(); ++i) {
    if (m.actions[i].action != action) continue;
    m.actions.erase(m.actions.begin() + long(i));
    m.world->removeAction(action);
    return;
  }
}

// --- stepping --------------------------------------------------------------------------------

int PhysicsWorld::AddStepListener(std::function<void(float)> fn) {
  int id = impl_->nextListener++;
  impl_->listeners.push_back({id, std::move(fn)});
  return id;
}
void PhysicsWorld::RemoveStepListener(int id) {
  auto& l = impl_->listeners;
  for (auto& e : l) if (e.first == id) e.second = nullptr;  // removed after the walk
  if (!impl_->stepping) l.erase(std::remove_if(l.begin(), l.end(), [](auto& e) { return !e.second; }), l.end());
}

void PhysicsWorld::Step(float dt) {
  Impl& m = *impl_;
  if (m.stepping) { log::Error("physics: Step called from inside a step; ignored"); return; }
  if (!(dt > 0) || !std::isfinite(dt)) { log::Error("physics: Step needs a positive time step; ignored"); return; }
  m.stepping = true;
  m.lastDt = dt;
  for (size_t i = 0; i < m.listeners.size(); ++i) {
    auto fn = m.listeners[i].second;  // a copy: a listener may add listeners
    if (fn) fn(dt);
  }
  m.inBullet = true;
  m.world->stepSimulation(dt, 0, dt);
  m.inBullet = false;
  ++m.steps;
  m.GatherContacts();
  m.GatherTriggers();
  m.stepping = false;
  auto& l = m.listeners;
  l.erase(std::remove_if(l.begin(), l.end(), [](auto& e) { return !e.second; }), l.end());
  auto joints = std::move(m.deferredJoints);
  auto bodies = std::move(m.deferredBodies);
  auto colliders = std::move(m.deferredColliders);
  m.deferredJoints.clear();
  m.deferredBodies.clear();
  m.deferredColliders.clear();
  for (JointId j : joints) DestroyJoint(j);
  for (BodyId b : bodies) DestroyBody(b);
  for (ColliderId c : colliders) DestroyCollider(c);
}

std::vector<ContactEvent> PhysicsWorld::TakeEvents() {
  std::vector<ContactEvent> out;
  out.swap(impl_->events);
  return out;
}
bool PhysicsWorld::Stepping() const { return impl_->stepping; }
long long PhysicsWorld::StepCount() const { return impl_->steps; }

}  // namespace engine::physics
