/*
 * Ties a scene object to a body in the physics world. Enabling creates the body, or revives the
 * one kept through a disable, and Release ends it. SyncBeforeStep carries transform changes into
 * the body and WriteBack carries a dynamic body's result out; both update lastPose_ and
 * poseWatch_, so a written-back pose is not mistaken for a move by game code. Settings such as
 * mass and drag are stored first and forwarded only when id_ is valid, so values set earlier reach
 * the body through OnEnable.
 */
#include "engine/physics/rigid_body.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/scene_pose.h"

namespace engine {

RigidBody::~RigidBody() { Release(); }

void RigidBody::OnEnable() {
  // The refused duplicate keeps a null system_ and an empty id_, so its other methods leave the
  // physics world alone and Release returns at once.
  if (gameObject()->GetComponent<RigidBody>() != this) {
    log::Error("physics: \"" + gameObject()->name() + "\" already has a RigidBody; the second one is ignored");
    return;
  }
  system_ = &PhysicsSystem::Of(world());
  physics::PhysicsWorld& w = system_->physics();
  physics::Pose pose = physics::WorldPose(transform());
  if (id_) {
    // The body outlived the disable and setters kept reaching it through id_, so only the enabled
    // flag and the pose need refreshing.
    w.SetBodyEnabled(id_, true);
    w.SetBodyPose(id_, pose);
  } else {
    physics::BodyDesc d;
    d.pose = pose;
    d.centerOfMass = centerOfMass_;
    d.mass = mass_;
    d.kinematic = kinematic_;
    d.useGravity = useGravity_;
    d.drag = drag_;
    d.angularDrag = angularDrag_;
    d.owner = this;
    id_ = w.CreateBody(d);
    if (!id_) return;
    system_->Add(this);
  }
  lastPose_ = pose;
  system_->BodiesChanged();
  for (Collider* c : gameObject()->GetComponentsInChildren<Collider>()) c->Sync();
}

void RigidBody::OnDisable() {
  if (system_ && id_) system_->physics().SetBodyEnabled(id_, false);
  if (system_) system_->BodiesChanged();
}

void RigidBody::OnDestroy() { Release(); }

void RigidBody::Release() {
  // OnDestroy and the destructor both come here; clearing id_ below makes the second call a no-op.
  if (!system_ || !id_) return;
  system_->physics().DestroyBody(id_);
  system_->Remove(this);  // also lets go of the colliders that were attached
  id_ = {};
}

void RigidBody::SyncBeforeStep() {
  if (!id_ || !isActiveAndEnabled()) return;
  physics::PhysicsWorld& w = system_->physics();
  if (poseWatch_.Changed(transform())) {
    physics::Pose p = physics::WorldPose(transform());
    // A changed transform need not mean a moved body: Near ignores a shift under about 0.00001
    // units with the same rotation, which spares a dynamic body a needless teleport.
    if (!physics::Near(p, lastPose_)) {
      w.SetBodyPose(id_, p);  // kinematic motion, or a teleport of a dynamic body by game code
      lastPose_ = p;
      return;
    }
  }
  if (kinematic_ && w.Velocity(id_) != glm::vec3(0)) w.SetVelocity(id_, glm::vec3(0));
}

void RigidBody::WriteBack() {
  if (!id_ || kinematic_ || !isActiveAndEnabled()) return;
  physics::Pose p = system_->physics().BodyPose(id_);
  transform().SetPositionAndRotation(p.position, p.rotation);
  // Read back instead of keeping p, because the trip through parent transforms can round the
  // values and the next comparison is against what the transform returns.
  lastPose_ = physics::WorldPose(transform());
  poseWatch_.Changed(transform());  // the world already has this pose
}

void RigidBody::SetMass(float mass) {
  // Written as a negation so that NaN is refused along with zero and negatives; the old mass
  // stays.
  if (!(mass > 0)) return;
  mass_ = mass;
  if (id_) system_->physics().SetMass(id_, mass);
}
void RigidBody::SetDrag(float drag) {
  drag_ = drag < 0 ? 0 : drag;
  if (id_) system_->physics().SetDrag(id_, drag_);
}
void RigidBody::SetAngularDrag(float drag) {
  angularDrag_ = drag < 0 ? 0 : drag;
  if (id_) system_->physics().SetAngularDrag(id_, angularDrag_);
}
void RigidBody::SetUseGravity(bool on) {
  useGravity_ = on;
  if (id_) system_->physics().SetUseGravity(id_, on);
}
void RigidBody::SetKinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  if (!id_) return;
  physics::PhysicsWorld& w = system_->physics();
  // Start (or stop) simulating from where the scene shows the body now.
  physics::Pose p = physics::WorldPose(transform());
  w.SetKinematic(id_, on);
  w.SetBodyPose(id_, p);
  if (on) w.SetVelocity(id_, glm::vec3(0));
  lastPose_ = p;
}
void RigidBody::SetCenterOfMass(const Vec3& local) {
  centerOfMass_ = local;
  if (id_) system_->physics().SetCenterOfMass(id_, local);
}

Vec3 RigidBody::velocity() const { return id_ ? system_->physics().Velocity(id_) : Vec3(0); }
// Velocity is not stored in the component: without a body the call is dropped and velocity() reads
// zero.
void RigidBody::SetVelocity(const Vec3& v) {
  if (id_) system_->physics().SetVelocity(id_, v);
}
Vec3 RigidBody::angularVelocity() const { return id_ ? system_->physics().AngularVelocity(id_) : Vec3(0); }
void RigidBody::SetAngularVelocity(const Vec3& w) {
  if (id_) system_->physics().SetAngularVelocity(id_, w);
}
// Reads the body, so after game code moves the transform this gives the old place until the new
// pose is sent.
Vec3 RigidBody::position() const { return id_ ? system_->physics().BodyPose(id_).position : transform().position(); }
Quat RigidBody::rotation() const { return id_ ? system_->physics().BodyPose(id_).rotation : transform().rotation(); }
Vec3 RigidBody::worldCenterOfMass() const {
  return id_ ? system_->physics().CenterOfMass(id_) : transform().TransformPoint(centerOfMass_);
}

void RigidBody::AddForce(const Vec3& force, ForceMode mode) {
  if (id_) system_->physics().AddForce(id_, force, mode);
}
void RigidBody::AddRelativeForce(const Vec3& localForce, ForceMode mode) {
  // Turns the force from the body's frame to the world's: with a quarter turn about y, (0, 0, 1)
  // becomes (1, 0, 0).
  if (id_) system_->physics().AddForce(id_, rotation() * localForce, mode);
}
void RigidBody::AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
  if (id_) system_->physics().AddForceAtPosition(id_, force, position, mode);
}
void RigidBody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (id_) system_->physics().AddTorque(id_, torque, mode);
}
void RigidBody::AddExplosionForce(float explosionForce, const Vec3& explosionPosition,
                                  float explosionRadius, float upwardsModifier, ForceMode mode) {
  if (id_) {
    system_->physics().AddExplosionForce(id_, explosionForce, explosionPosition, explosionRadius,
                                         upwardsModifier, mode);
  }
}
void RigidBody::WakeUp() {
  if (id_) system_->physics().WakeUp(id_);
}

}  // namespace engine
