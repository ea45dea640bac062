// Physics as the game sees it: components on scene objects, stepped by the World's frame loop.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/ragdoll_switch.h"
#include "engine/physics/rigid_body.h"

using namespace engine;

namespace {

// Fifty frames make one second of simulated time. The tests also scale velocities by this value
// before CharacterController::Move, which takes a displacement.
constexpr float kDt = 0.02f;

// Builds an object with a collider and no RigidBody, so it stays put until a test adds one. pos is
// the centre of the box: a 1 m cube that should stand on a floor at height 0 needs y = 0.5.
GameObject* MakeBox(World& w, const char* name, Vec3 pos, Vec3 size, int layer = 0, const char* tag = "Untagged") {
  GameObject* o = w.CreateObject(name);
  o->transform().SetPosition(pos);
  o->SetLayer(layer);
  o->SetTag(tag);
  o->AddComponent<BoxCollider>()->SetSize(size);
  return o;
}

GameObject* MakeGround(World& w, float top = 0) {
  // The slab is 1 m thick, so its centre lies half a metre below the requested surface: top = 1.5
  // puts the centre at y = 1 and the upper face at 1.5.
  return MakeBox(w, "Ground", {0, top - 0.5f, 0}, {400, 1, 400}, 0, "Road");
}

void Frames(World& w, int n) {
  for (int i = 0; i < n; ++i) w.Frame(kDt);
}

// Counts what reaches an object.
struct Listener : Component {
  int enters = 0, exits = 0, collisions = 0;
  float lastImpulse = 0;
  // Shared by trigger enters and collisions, so it holds the name from whichever event came last.
  std::string lastOther;
  std::function<void(Collider*)> onEnter;
  void OnTriggerEnter(Collider* other) override {
    ++enters;
    lastOther = other->gameObject()->name();
    // Counting comes before the hook, so a hook that disables a collider cannot lose the event.
    // The check is needed because calling an empty std::function throws.
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit(Collider*) override { ++exits; }
  void OnCollisionEnter(const Collision& c) override {
    ++collisions;
    // Keeps the magnitude alone, so the tests need not care which way the impulse points for the
    // object that hears of it.
    lastImpulse = glm::length(c.impulse);
    lastOther = c.gameObject->name();
  }
};

GameObject* MakePerson(World& w, const char* name, Vec3 feet) {
  GameObject* p = w.CreateObject(name);
  p->transform().SetPosition(feet);
  p->SetTag("Player");
  p->SetLayer(physics::layer::LocalPlayer);
  auto* cc = p->AddComponent<CharacterController>();
  cc->SetRadius(0.3f);
  cc->SetHeight(1.8f);
  cc->SetCenter({0, 0.9f, 0});
  return p;
}

}  // namespace

TEST(ScenePhysics, RayFindsTheGroundObjectWithNameAndTag) {
  World w;
  MakeGround(w, 1.5f);
  RaycastHit hit;
  // The surface is 48.5 m below the start, within the 60 m reach.
  ASSERT_TRUE(Physics::Raycast(w, {10, 50, 3}, {0, -1, 0}, hit, 60));
  EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
  EXPECT_EQ(hit.gameObject()->name(), "Ground");
  EXPECT_TRUE(hit.gameObject()->CompareTag("Road"));
  EXPECT_EQ(hit.rigidbody, nullptr);
}

TEST(ScenePhysics, BodiesFallIntoTheirTransformsAndRayHitsNameTheChildCollider) {
  World w;
  MakeGround(w);
  GameObject* car = w.CreateObject("Vehicle 7");
  car->SetTag("Vehicle");
  car->transform().SetPosition({0, 3, 0});
  auto* rb = car->AddComponent<RigidBody>();
  rb->SetMass(1200);
  GameObject* body = w.CreateObject("Body", car);
  body->SetLayer(physics::layer::Vehicle);
  // Raising the 1 m high box by 0.5 puts its underside level with the car's origin. At rest the
  // car is therefore at y = 0 and the roof at y = 1, the two heights checked below.
  body->transform().SetLocalPosition({0, 0.5f, 0});
  body->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
  // Three seconds, time for the 3 m drop and for the car to settle.
  Frames(w, 150);
  EXPECT_NEAR(car->transform().position().y, 0.0f, 0.05f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(w, {0, 50, 0}, {0, -1, 0}, hit, 60, 512));
  // A hit names two objects: gameObject() is the child that carries the collider, while rigidbody
  // and transform() belong to the parent that carries the body.
  EXPECT_EQ(hit.gameObject(), body);
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_EQ(hit.transform(), &car->transform());
  EXPECT_NEAR(hit.point.y, 1.0f, 0.06f);
  // The layer follows the object: a remote copy leaves the vehicle mask.
  body->SetLayer(physics::LayerFromName("RemoteVehicle"));
  // A frame runs between the layer change and the queries, so the test does not demand that the
  // new mask applies at once.
  Frames(w, 1);
  EXPECT_FALSE(Physics::Raycast(w, {0, 50, 0}, {0, -1, 0}, 60, 512));
  EXPECT_TRUE(Physics::Raycast(w, {0, 50, 0}, {0, -1, 0}, 60, physics::MaskFromNames({"RemoteVehicle"})));
}

TEST(ScenePhysics, SweepWithZeroTravelFindsVehiclesInReachInOrder) {
  World w;
  MakeGround(w);
  // The farther vehicle is created first, so a result in creation order would fail the test. From
  // the sphere's centre its near face is 1.6 m away (2.6 - 1), against 0.8 m (1.8 - 1) for Vehicle
  // 1. Vehicle 3 starts at 7 m, outside the 3 m radius.
  GameObject* far = MakeBox(w, "Vehicle 2", {2.6f, 1, 0}, {2, 1, 4}, physics::layer::Vehicle, "Vehicle");
  GameObject* near = MakeBox(w, "Vehicle 1", {0, 1, 1.8f}, {2, 1, 2}, physics::layer::Vehicle, "Vehicle");
  MakeBox(w, "Vehicle 3", {0, 1, 9}, {2, 1, 4}, physics::layer::Vehicle, "Vehicle");
  // Within the radius but on layer 0, so the masked sweep must leave it out while the unmasked
  // overlap below must find it.
  MakeBox(w, "Kiosk", {0, 1, -1.5f}, {1, 2, 1});
  auto hits = Physics::SphereCastAll(w, {0, 0.5f, 0}, 3, {0, 1, 0}, 0, 512);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject(), near);  // both overlap: nearest first
  EXPECT_EQ(hits[1].gameObject(), far);
  EXPECT_EQ(hits[1].distance, 0.0f);
  // Nearest surface first; the ground and the kiosk tie at 1 and keep their creation order.
  auto around = Physics::OverlapSphere(w, {0, 1, 0}, 3);
  std::vector<std::string> names;
  for (Collider* c : around) names.push_back(c->gameObject()->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Vehicle 1", "Ground", "Kiosk", "Vehicle 2"}));
}

TEST(ScenePhysics, TriggerEntersOnceAndCallbacksMayQueryAndDisable) {
  World w;
  MakeGround(w);
  GameObject* box = MakeBox(w, "MoneyBox", {0, 1, 5}, {1, 1, 1});
  box->GetComponent<BoxCollider>()->SetTrigger(true);
  auto* listener = box->AddComponent<Listener>();
  GameObject* person = MakePerson(w, "Player 1", {0, 0.02f, 0});
  auto* personEars = person->AddComponent<Listener>();
  size_t seenInCallback = 0;
  // The lambda holds references to this test's locals, so it must not be called after the test
  // body ends.
  listener->onEnter = [&](Collider* other) {
    // A query inside a callback sees the settled world; disabling our own collider is fine.
    seenInCallback = Physics::OverlapSphere(w, other->transform().position(), 2).size();
    box->GetComponent<BoxCollider>()->SetEnabled(false);
  };
  auto* cc = person->GetComponent<CharacterController>();
  for (int i = 0; i < 200; ++i) {
    // Each frame asks for 0.08 m forward, 16 m over the loop. That carries the person through the
    // trigger at z = 4.5 to 5.5 and past z = 10, which also shows that the trigger does not block
    // the way.
    cc->Move(Vec3(0, -0.2f, 4) * kDt);
    w.Frame(kDt);
  }
  EXPECT_EQ(listener->enters, 1);
  EXPECT_EQ(listener->lastOther, "Player 1");
  EXPECT_EQ(personEars->enters, 1);
  EXPECT_GE(seenInCallback, 2u);  // the ground and the person at least
  EXPECT_GT(person->transform().position().z, 10);
}

TEST(ScenePhysics, CollisionReachesBothObjectsWithItsImpulse) {
  World w;
  GameObject* ground = MakeGround(w);
  auto* groundEars = ground->AddComponent<Listener>();
  GameObject* crate = MakeBox(w, "Crate", {0, 4, 0}, {1, 1, 1});
  auto* rb = crate->AddComponent<RigidBody>();
  rb->SetMass(50);
  auto* crateEars = crate->AddComponent<Listener>();
  float vBefore = 0;
  // The speed is sampled before each frame and the loop ends at the first collision, so vBefore is
  // the speed going into the frame of impact. The limit of 100 turns a missing event into a failed
  // check instead of an endless loop.
  for (int i = 0; i < 100 && groundEars->collisions == 0; ++i) {
    vBefore = -rb->velocity().y;
    w.Frame(kDt);
  }
  EXPECT_EQ(groundEars->collisions, 1);
  EXPECT_EQ(crateEars->collisions, 1);
  EXPECT_EQ(groundEars->lastOther, "Crate");
  // Stopping the crate dead takes an impulse of mass times speed. The tolerance equals a speed
  // error of 0.5 m/s, which leaves room for gravity acting within the frame of impact.
  EXPECT_NEAR(groundEars->lastImpulse, 50 * vBefore, 50 * 0.5f);
  Frames(w, 50);
  EXPECT_EQ(groundEars->collisions, 1);  // resting contact is not a new collision
}

TEST(ScenePhysics, CarHittingAPersonReportsAnImpulseOverTenThousand) {
  World w;
  MakeGround(w);
  GameObject* enemy = MakePerson(w, "Enemy", {0, 0.02f, 6});
  // Replaces the "Player" tag set by MakePerson; the layer stays LocalPlayer.
  enemy->SetTag("Enemy");
  auto* ears = enemy->AddComponent<Listener>();
  GameObject* car = MakeBox(w, "Car", {0, 0.8f, 0}, {1.8f, 1.2f, 4}, physics::layer::Vehicle, "Vehicle");
  auto* rb = car->AddComponent<RigidBody>();
  rb->SetMass(1500);
  rb->SetVelocity({0, 0, 12});
  // The car's front is at z = 2 and the person's near side at 5.7, so at 12 m/s the gap closes in
  // about 16 frames.
  Frames(w, 60);
  ASSERT_EQ(ears->collisions, 1);
  EXPECT_EQ(ears->lastOther, "Car");
  // The car carries 1500 * 12 = 18000 of momentum, so the threshold asks for a bit more than half
  // of it to show up in the impulse.
  EXPECT_GT(ears->lastImpulse, 10000);
}

TEST(ScenePhysics, PersonWalksToAWallStopsAndFallsOffALedge) {
  World w;
  MakeGround(w);
  MakeBox(w, "Wall", {0, 1.5f, 6}, {10, 3, 1});
  GameObject* person = MakePerson(w, "Player 1", {0, 0.02f, 0});
  auto* cc = person->GetComponent<CharacterController>();
  for (int i = 0; i < 150; ++i) {
    // The moves add up to 15 m, far past the wall, so the wall must do the stopping. The small
    // downward part presses the person to the floor, which isGrounded() depends on below.
    cc->Move(Vec3(0, -0.5f, 5) * kDt);
    w.Frame(kDt);
  }
  // The wall's face is at 6 - 0.5 = 5.5, and the person's centre stops one radius short of it.
  EXPECT_NEAR(person->transform().position().z, 5.5f - 0.3f, 0.05f);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(cc->velocity().z, 0, 0.05f);
  // Walk along a 2 m high block and off its end.
  World w2;
  MakeGround(w2);
  MakeBox(w2, "Roof", {0, 1, 0}, {2, 2, 2});
  GameObject* p2 = MakePerson(w2, "Player 2", {0, 2.02f, 0});
  auto* c2 = p2->GetComponent<CharacterController>();
  std::vector<bool> grounded;
  float vy = 0;
  for (int i = 0; i < 100; ++i) {
    // The test applies gravity itself and passes the result to Move. Clearing vy on landing keeps
    // fall speed from building up while the person walks on the roof.
    vy -= 12 * kDt;
    c2->Move(Vec3(0, vy, 3) * kDt);
    if (c2->isGrounded()) vy = 0;
    grounded.push_back(c2->isGrounded());
    w2.Frame(kDt);
  }
  // Finds the first airborne sample, then a grounded one after it, which proves the order: walked
  // off, fell, landed.
  auto air = std::find(grounded.begin(), grounded.end(), false);
  ASSERT_NE(air, grounded.end());
  EXPECT_NE(std::find(air, grounded.end(), true), grounded.end());
  EXPECT_TRUE(grounded.back());
  EXPECT_NEAR(p2->transform().position().y, 0, 0.05f);
  // The crouch shape changes in place.
  c2->SetHeight(0.96f);
  // The lowered shape reaches from 0.57 - 0.48 = 0.09 to 1.05 above the feet. A ray at 1.6 now
  // passes over it and one at 0.5 still hits. No frame runs in between, so the change must show in
  // queries at once.
  c2->SetCenter({0, 0.57f, 0});
  EXPECT_FALSE(Physics::Raycast(w2, p2->transform().position() + Vec3(0, 1.6f, -2), {0, 0, 1}, 4));
  EXPECT_TRUE(Physics::Raycast(w2, p2->transform().position() + Vec3(0, 0.5f, -2), {0, 0, 1}, 4));
}

TEST(ScenePhysics, SwitchedOffMoverIsOutOfTheWorld) {
  World w;
  MakeGround(w);
  GameObject* person = MakePerson(w, "Player 1", {0, 0, 0});
  auto* cc = person->GetComponent<CharacterController>();
  // No frame runs anywhere in this test, so creating, disabling and enabling the controller must
  // each reach the queries immediately.
  EXPECT_TRUE(Physics::Raycast(w, {0, 1, -3}, {0, 0, 1}, 6, physics::LayerBit(physics::layer::LocalPlayer)));
  cc->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast(w, {0, 1, -3}, {0, 0, 1}, 6, physics::LayerBit(physics::layer::LocalPlayer)));
  EXPECT_EQ(cc->Move({0, 0, 1}), kCollidedNone);
  EXPECT_EQ(person->transform().position(), Vec3(0));
  cc->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast(w, {0, 1, -3}, {0, 0, 1}, 6, physics::LayerBit(physics::layer::LocalPlayer)));
}

namespace {
// Borrowed pointers into the World passed to MakeRagdoll; use them only while that World exists.
struct Ragdolled {
  GameObject* person;
  GameObject* hips;
  GameObject* leg;
  RagdollSwitch* sw;
};
// Builds a person with hips below it and a leg below the hips, so moving the person carries both
// limbs along. No joint is added here. The switch goes on last, when both limbs already have their
// colliders and bodies.
Ragdolled MakeRagdoll(World& w, Vec3 feet) {
  Ragdolled r;
  r.person = MakePerson(w, "Player 1", feet);
  r.hips = w.CreateObject("Hips", r.person);
  r.hips->transform().SetLocalPosition({0, 1, 0});
  r.hips->SetLayer(physics::layer::Ragdoll);
  r.hips->AddComponent<BoxCollider>()->SetSize({0.4f, 0.3f, 0.25f});
  r.hips->AddComponent<RigidBody>()->SetMass(15);
  r.leg = w.CreateObject("Leg", r.hips);
  r.leg->transform().SetLocalPosition({0, -0.5f, 0});
  r.leg->SetLayer(physics::layer::Ragdoll);
  r.leg->AddComponent<CapsuleCollider>()->SetHeight(0.8f);
  r.leg->GetComponent<CapsuleCollider>()->SetRadius(0.1f);
  r.leg->AddComponent<RigidBody>()->SetMass(8);
  r.sw = r.person->AddComponent<RagdollSwitch>();
  return r;
}
}  // namespace

// The same fall with the limbs always in physics and with them there only while the ragdoll is on.
TEST(ScenePhysics, RagdollHandsLimbsToPhysicsAndBack) {
  for (bool onlyWhileOn : {false, true}) {
    SCOPED_TRACE(onlyWhileOn ? "limbs only while on" : "limbs always in physics");
    World w;
    MakeGround(w);
    Ragdolled r = MakeRagdoll(w, {0, 0, 0});
    auto* cc = r.person->GetComponent<CharacterController>();
    auto* hipsBody = r.hips->GetComponent<RigidBody>();
    // Lets the world run first, so the limb mode is changed on a ragdoll already in use.
    Frames(w, 2);
    r.sw->SetLimbsOnlyWhileOn(onlyWhileOn);
    // A ray that sees only limbs, across the hips.
    auto limbSeen = [&] {
      // Reads the hips' position at each call, so the ray follows them when they walk, fall or
      // stand up again.
      const Vec3 h = r.hips->transform().position();
      return Physics::Raycast(w, h + Vec3(0, 0, -3), {0, 0, 1}, 6, physics::LayerBit(physics::layer::Ragdoll));
    };
    Frames(w, 18);
    EXPECT_TRUE(hipsBody->isKinematic());
    EXPECT_NEAR(r.hips->transform().position().y, 1, 1e-4f);  // animated limbs hold still
    EXPECT_EQ(limbSeen(), !onlyWhileOn);
    ASSERT_EQ(r.sw->limbs().size(), 2u);
    r.person->transform().SetPosition({0.5f, 0, 0});  // walked on: limbs out of physics follow
    Frames(w, 2);
    r.sw->SetRagdoll(true);
    EXPECT_FALSE(cc->enabled());
    EXPECT_NEAR(hipsBody->position().x, 0.5f, 1e-4f);  // the body starts where the limb stood
    // Must follow SetRagdoll(true), since forces do not move a kinematic body.
    hipsBody->AddForce({80, 0, 0}, ForceMode::Impulse);  // a shove: the body tumbles over
    Frames(w, 250);
    Vec3 lying = r.hips->transform().position();
    EXPECT_LT(lying.y, 0.6f);
    EXPECT_GT(lying.x, 1.5f);
    EXPECT_LT(glm::length(hipsBody->velocity()), 0.1f);
    EXPECT_LT(glm::distance(r.leg->transform().position(), lying), 0.8f);  // the joint holds the leg on
    EXPECT_TRUE(limbSeen());
    r.sw->SetRagdoll(false);
    EXPECT_TRUE(cc->enabled());
    EXPECT_TRUE(hipsBody->isKinematic());
    // Standing up moves the person to where the hips came to rest, then puts the hips back at
    // their local pose. Without the move the character would jump back to where it fell.
    EXPECT_NEAR(r.person->transform().position().x, lying.x, 1e-3f);
    EXPECT_NEAR(r.person->transform().position().y, 0, 0.02f);
    EXPECT_EQ(r.hips->transform().localPosition(), Vec3(0, 1, 0));
    Frames(w, 10);
    EXPECT_NEAR(r.hips->transform().position().y, r.person->transform().position().y + 1, 1e-3f);
    EXPECT_EQ(limbSeen(), !onlyWhileOn);
    // A second fall works as the first.
    r.sw->SetRagdoll(true);
    hipsBody->AddForce({80, 0, 0}, ForceMode::Impulse);
    Frames(w, 250);
    EXPECT_LT(r.hips->transform().position().y, 0.6f);
    // The second fall starts at lying.x, where the person stood up, so the shove must carry the
    // hips at least another half metre.
    EXPECT_GT(r.hips->transform().position().x, lying.x + 0.5f);
  }
}

TEST(ScenePhysics, HingeHoldsTheTargetUntilRemoved) {
  World w;
  // The floor is far down, so the target can swing and later drop past y = -2 without touching it.
  MakeGround(w, -10);
  GameObject* target = MakeBox(w, "Body", {0, 2, 0}, {0.5f, 1.5f, 0.2f}, 0, "Enemy");
  auto* rb = target->AddComponent<RigidBody>();
  rb->SetUseGravity(false);
  auto* hinge = target->AddComponent<HingeJoint>();
  // In the target's local space: the middle of the top edge of the 1.5 m high box, which is (0,
  // 2.75, 0) in the world.
  hinge->anchor = {0, 0.75f, 0};
  Frames(w, 5);
  EXPECT_TRUE(hinge->connected());
  // Pushes near the bottom edge, far from the hinge, so the box swings while its anchor point must
  // stay within 2 cm.
  rb->AddForceAtPosition({0, 0, 2}, target->transform().position() + Vec3(0, -0.7f, 0), ForceMode::Impulse);
  Frames(w, 30);
  EXPECT_NEAR(glm::distance(target->transform().TransformPoint({0, 0.75f, 0}), Vec3(0, 2.75f, 0)), 0, 0.02f);
  w.Destroy(hinge);
  rb->SetUseGravity(true);
  Frames(w, 100);
  EXPECT_LT(target->transform().position().y, -2);
}

TEST(ScenePhysics, BodiesComeAndGoAtRunTime) {
  World w;
  MakeGround(w);
  GameObject* wheel = MakeBox(w, "Wheel", {0, 2, 0}, {0.6f, 0.6f, 0.3f});
  Frames(w, 10);
  EXPECT_NEAR(wheel->transform().position().y, 2, 1e-5f);  // static so far
  auto* rb = wheel->AddComponent<RigidBody>();
  rb->SetMass(20);
  // Over one 0.02 s step, 50000 N on 20 kg adds 50 m/s. The check for 40 leaves room for gravity.
  rb->AddForce({0, 50 * 20 / kDt, 0});  // a push up for one step
  Frames(w, 1);
  EXPECT_GT(rb->velocity().y, 40);
  // Has to exist before the second AddComponent, or the message would not be captured.
  engine::log::Capture cap;
  wheel->AddComponent<RigidBody>();
  EXPECT_TRUE(cap.Contains("already has a RigidBody"));
  w.Destroy(rb);
  // Gives the removal time to take effect before the resting position is recorded.
  Frames(w, 2);
  Vec3 frozen = wheel->transform().position();
  Frames(w, 20);
  EXPECT_EQ(wheel->transform().position(), frozen);  // a plain static collider again
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast(w, frozen + Vec3(0, 10, 0), {0, -1, 0}, hit, 20));
  EXPECT_EQ(hit.gameObject(), wheel);
  EXPECT_EQ(hit.rigidbody, nullptr);
  w.Destroy(wheel);
  Frames(w, 1);
  // The ground's collider is the one left, so the destroyed wheel's collider has gone from the
  // physics world too.
  EXPECT_EQ(PhysicsSystem::Of(w).physics().ColliderCount(), 1u);
}

TEST(ScenePhysics, ExplosionPushesTheCrateAwayAndUp) {
  World w;
  MakeGround(w);
  GameObject* crate = MakeBox(w, "Crate", {2, 0.5f, 0}, {1, 1, 1});
  auto* rb = crate->AddComponent<RigidBody>();
  rb->SetMass(10);
  Frames(w, 5);
  for (Collider* c : Physics::OverlapSphere(w, {0, 0.2f, 0}, 5)) {
    // The overlap also returns the ground, which has no body, hence the null check. Spread over
    // the crate's 10 kg, an impulse of 40 is worth 4 m/s before any loss with distance.
    if (RigidBody* b = c->attachedRigidbody()) b->AddExplosionForce(10 * 4, {0, 0.2f, 0}, 5, 1, ForceMode::Impulse);
  }
  float top = 0;
  for (int i = 0; i < 10; ++i) {
    w.Frame(kDt);
    // Tracks the peak, because the crate may already be on its way down when the loop ends.
    top = std::max(top, crate->transform().position().y);
  }
  EXPECT_GT(crate->transform().position().x, 2.2f);
  EXPECT_GT(top, 0.55f);
}

TEST(ScenePhysics, CallbacksMayTearThingsDownAndCannotStepAgain) {
  World w;
  GameObject* ground = MakeGround(w);
  // Changes the world from inside its own event: it removes the other object's body, asks for a
  // nested step and disables the collider being reported. The nested request is answered with a
  // log message, and seen staying at three shows that it delivers no extra events.
  struct Wrecker : Component {
    int seen = 0;
    void OnCollisionEnter(const Collision& c) override {
      ++seen;
      // Pull the body off the other object and ask for another step while the events run.
      if (c.rigidbody) world().Destroy(c.rigidbody);
      PhysicsSystem::Of(world()).FixedStep(world(), 0.02f);
      c.collider->SetEnabled(false);
    }
  };
  auto* wrecker = ground->AddComponent<Wrecker>();
  std::vector<GameObject*> crates;
  for (int i = 0; i < 3; ++i) {
    // Centres 2 m apart leave 1 m gaps between the crates, so they touch the ground and not each
    // other. All fall the same half metre and land together.
    GameObject* c = MakeBox(w, "Crate", {i * 2.0f, 1.0f, 0}, {1, 1, 1});
    c->AddComponent<RigidBody>();
    crates.push_back(c);
  }
  engine::log::Capture cap;
  Frames(w, 60);
  EXPECT_EQ(wrecker->seen, 3);  // the three land in the same step; each is reported once
  EXPECT_TRUE(cap.Contains("from inside a trigger or collision callback"));
  for (GameObject* c : crates) {
    EXPECT_EQ(c->GetComponent<RigidBody>(), nullptr);
    EXPECT_FALSE(c->GetComponent<BoxCollider>()->enabled());
  }
  // Keeps stepping after the teardown, so leftover references to the destroyed bodies would have a
  // chance to show.
  Frames(w, 10);
}
