/*
 * Switches a character between animated limbs, which are kinematic bodies, and a limp ragdoll of
 * dynamic bodies linked by ball joints. Collect records the limbs under the hips and their rest
 * poses. SetRagdoll uses that record to free and joint them, and later to stand the object up
 * where the hips ended and put each limb back. The character controller, if there is one, is
 * disabled while the ragdoll is on.
 */
#include "engine/physics/ragdoll_switch.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/scene_pose.h"

namespace engine {

void RagdollSwitch::Awake() { Collect(); }

void RagdollSwitch::OnDestroy() { DropJoints(); }

// The limbs are gathered once; limbs start animated (kinematic).
void RagdollSwitch::Collect() {
  if (!hips) {
    for (RigidBody* b : gameObject()->GetComponentsInChildren<RigidBody>(true)) {
      if (b->gameObject() != gameObject()) {
        hips = b;
        break;
      }
    }
  }
  if (!hips) return;
  collected_ = true;
  collectedHips_ = hips.Get();
  limbs_ = hips->gameObject()->GetComponentsInChildren<RigidBody>(true);
  rest_.clear();
  for (RigidBody* b : limbs_) {
    rest_.push_back({Ref<RigidBody>(b), b->transform().localPosition(), b->transform().localRotation()});
    if (!on_) b->SetKinematic(true);
  }
  // Kept in this object's frame, so the standing hips position can be worked out later for any
  // position and heading.
  hipsRestOffset_ = transform().InverseTransformPoint(hips->transform().position());
  if (limbsOnlyWhileOn_) LimbsInPhysics(on_);
}

void RagdollSwitch::SetLimbsOnlyWhileOn(bool on) {
  if (on == limbsOnlyWhileOn_) return;
  limbsOnlyWhileOn_ = on;
  // Collect applies the new setting itself. Otherwise limbs stay in physics if the ragdoll is on
  // or the option was just turned off.
  if (!collected_) Collect();
  else LimbsInPhysics(on_ || !on);
}

// A limb's body and the colliders on its own object join or leave physics together.
void RagdollSwitch::LimbsInPhysics(bool in) {
  for (RigidBody* b : limbs_) {
    b->SetEnabled(in);
    for (Collider* c : b->gameObject()->GetComponents<Collider>()) c->SetEnabled(in);
  }
}

void RagdollSwitch::DropJoints() {
  // GetSystem is used here because PhysicsSystem::Of would add a system if none existed, even
  // during destruction.
  PhysicsSystem* sys = gameObject() ? world().GetSystem<PhysicsSystem>() : nullptr;
  if (sys) {
    for (physics::JointId j : joints_) sys->physics().DestroyJoint(j);
  }
  joints_.clear();
}

void RagdollSwitch::SetRagdoll(bool on) {
  if (on == on_) return;
  // New hips are picked up only on the way into the ragdoll; on the way out, the fallen pose would
  // be recorded as rest. on_ changes afterwards, so Collect still sees the old state.
  if (!collected_ || (!on_ && hips.Get() != collectedHips_)) Collect();
  on_ = on;
  CharacterController* mover = gameObject()->GetComponent<CharacterController>();
  PhysicsSystem& sys = PhysicsSystem::Of(world());
  if (on) {
    Vec3 v = mover ? mover->velocity() : Vec3(0);
    if (mover) mover->SetEnabled(false);
    if (limbsOnlyWhileOn_) LimbsInPhysics(true);  // where the animated limbs stand now
    for (RigidBody* b : limbs_) {
      b->SetKinematic(false);
      b->SetVelocity(v);
    }
    // Each limb hangs from the nearest limb above it.
    for (RigidBody* b : limbs_) {
      if (b == hips.Get()) continue;
      RigidBody* parent = nullptr;
      // Parents without a body, or with one outside limbs_, are skipped.
      for (Transform* t = b->transform().parent(); t && !parent; t = t->parent()) {
        RigidBody* p = t->gameObject()->GetComponent<RigidBody>();
        if (p && std::find(limbs_.begin(), limbs_.end(), p) != limbs_.end()) parent = p;
      }
      if (parent && b->id() && parent->id()) {
        joints_.push_back(sys.physics().CreateBallJoint(b->id(), parent->id(), b->transform().position()));
      }
    }
    return;
  }
  DropJoints();
  if (hips) {
    // Stand up where the hips lie, on whatever is under them.
    Vec3 h = hips->transform().position();
    Vec3 restHips = transform().TransformPoint(hipsRestOffset_);
    // With the root at x 10, rest hips at 10.2 and fallen hips at 13, the root goes to 12.8, which
    // puts the rest hips at 13.
    Vec3 p = transform().position() + Vec3(h.x - restHips.x, 0, h.z - restHips.z);
    // Starts 0.5 above the hips and so reaches 2.5 below them; the root's own group is passed
    // through, or the ray could hit a limb.
    auto ground = sys.physics().Raycast(h + Vec3(0, 0.5f, 0), Vec3(0, -1, 0), 3.0f,
                                        physics::kDefaultQueryMask, physics::Triggers::Ignore,
                                        physics::RootGroup(transform()));
    p.y = ground ? ground->point.y : h.y - hipsRestOffset_.y;
    transform().SetPosition(p);
  }
  for (Rest& r : rest_) {
    RigidBody* b = r.body.Get();
    if (!b) continue;
    b->transform().SetLocalPosition(r.localPosition);
    b->transform().SetLocalRotation(r.localRotation);
    b->SetVelocity(Vec3(0));
    b->SetAngularVelocity(Vec3(0));
    b->SetKinematic(true);
  }
  if (limbsOnlyWhileOn_) LimbsInPhysics(false);
  if (mover) mover->SetEnabled(true);
}

}  // namespace engine
