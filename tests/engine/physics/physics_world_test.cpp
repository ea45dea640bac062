// The Bullet world on its own: queries, bodies, contacts and the capsule mover on tiny fixtures.
#include "engine/physics/physics_world.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"

using namespace engine::physics;

namespace {

// Only the addresses matter, as distinct owner pointers; the values are never read.
int tagA, tagB, tagC;  // owners handed back by queries

// Makes a collider without a body, so it stays where it is put. The size is the full edge length:
// a box of depth 1 at z = 5 has its near face at z = 4.5.
ColliderId Box(PhysicsWorld& w, glm::vec3 pos, glm::vec3 size, int layer = 0, void* owner = nullptr) {
  ColliderDesc d;
  d.shape = Shape::Box(size);
  d.pose.position = pos;
  d.layer = layer;
  d.owner = owner;
  return w.CreateCollider(d);
}

// The slab is 1 thick, so its centre lies half a unit below the wanted surface: topY 3.25 puts the
// centre at 2.75.
ColliderId Ground(PhysicsWorld& w, float topY = 0) {
  return Box(w, {0, topY - 0.5f, 0}, {200, 1, 200});
}

// Body and collider are made apart and joined with an identity offset, which centres the sphere on
// the body. Only the body's id is returned.
BodyId Ball(PhysicsWorld& w, glm::vec3 pos, float radius = 0.5f, float mass = 1) {
  BodyDesc bd;
  bd.pose.position = pos;
  bd.mass = mass;
  BodyId b = w.CreateBody(bd);
  ColliderDesc cd;
  cd.shape = Shape::Sphere(radius);
  cd.pose.position = pos;
  ColliderId c = w.CreateCollider(cd);
  w.AttachCollider(c, b, Pose{});
  return b;
}

// A body of one box; `collider`, when given, gets the box's collider.
BodyId BoxBody(PhysicsWorld& w, glm::vec3 pos, glm::vec3 size, float mass, bool kinematic,
               ColliderId* collider = nullptr) {
  BodyDesc bd;
  bd.pose.position = pos;
  bd.mass = mass;
  BodyId b = w.CreateBody(bd);
  ColliderDesc cd;
  cd.shape = Shape::Box(size);
  cd.pose.position = pos;
  ColliderId c = w.CreateCollider(cd);
  w.AttachCollider(c, b, Pose{});
  if (kinematic) w.SetKinematic(b, true);
  if (collider) *collider = c;
  return b;
}

// With the 0.02 s step that the force test below reckons with, 50 steps make one second.
void Steps(PhysicsWorld& w, int steps) {
  for (int i = 0; i < steps; ++i) w.Step(kFixedStep);
}

}  // namespace

TEST(PhysicsQueries, RayFromFiftyStraightDownFindsTheGround) {
  PhysicsWorld w;
  for (float top : {0.0f, 3.25f, -2.0f}) {
    ColliderId g = Ground(w, top);
    // The reach of 60 covers the lowest ground too, which is 50 + 2 = 52 away.
    auto hit = w.Raycast({4, 50, -7}, {0, -1, 0}, 60);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, top, 1e-3f);
    EXPECT_NEAR(hit->distance, 50 - top, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1, 1e-4f);
    EXPECT_EQ(hit->collider, g);
    // Remove each ground before the next one, or the one at 3.25 would hide the one at -2. The
    // last ray, after the loop, shows that destroyed colliders no longer answer queries.
    w.DestroyCollider(g);
  }
  EXPECT_FALSE(w.Raycast({4, 50, -7}, {0, -1, 0}, 60));
}

TEST(PhysicsQueries, MaskSelectsLayers) {
  PhysicsWorld w;
  Box(w, {0, 0, 5}, {1, 1, 1}, layer::Default, &tagA);
  Box(w, {0, 0, 10}, {1, 1, 1}, layer::Vehicle, &tagB);
  Box(w, {0, 0, 15}, {1, 1, 1}, layer::Vehicle2, &tagC);
  struct Case { uint32_t mask; void* first; };
  // 512 is bit 9 and 4608 is 4096 + 512, bits 12 and 9. The last but two mask thus admits both
  // vehicle boxes and must give the nearer one, at z = 10; bit 3 matches no box, so the ray finds
  // nothing.
  for (Case c : {Case{kAllLayers, &tagA}, Case{512, &tagB}, Case{4608, &tagB}, Case{LayerBit(12), &tagC}, Case{LayerBit(3), nullptr}}) {
    auto hit = w.Raycast({0, 0, 0}, {0, 0, 1}, 100, c.mask);
    EXPECT_EQ(hit ? hit->colliderOwner : nullptr, c.first) << "mask " << c.mask;
  }
  // The sphere reaches all three boxes, so only the mask can bring the result down to one.
  auto vehicles = w.OverlapSphere({0, 0, 10}, 20, 512);
  ASSERT_EQ(vehicles.size(), 1u);
  EXPECT_EQ(vehicles[0].colliderOwner, &tagB);
}

TEST(PhysicsQueries, OverlapSphereListsWithinRadiusOnlyNearestFirst) {
  PhysicsWorld w;
  // Unit spheres whose surfaces lie at 1, 3, 4.9 (inside 5) and 5.1, 8 (outside) from the centre.
  std::vector<int> owners(5);
  // The order of creation differs from the order of distance, so the expected sequence 1, 3, 0 can
  // only come from sorting.
  float surface[] = {4.9f, 1.0f, 5.1f, 3.0f, 8.0f};
  for (int i = 0; i < 5; ++i) {
    ColliderDesc d;
    d.shape = Shape::Sphere(0.5f);
    float angle = i * 1.3f;
    // Placing the centre at surface + radius puts the near surface at the listed distance. For 4.9
    // the centre is at 5.4, outside the query radius of 5, yet the sphere must be listed because
    // its surface is inside.
    d.pose.position = glm::normalize(glm::vec3(std::cos(angle), 0.2f, std::sin(angle))) * (surface[i] + 0.5f);
    d.owner = &owners[i];
    w.CreateCollider(d);
  }
  auto hits = w.OverlapSphere({0, 0, 0}, 5);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].colliderOwner, &owners[1]);
  EXPECT_EQ(hits[1].colliderOwner, &owners[3]);
  EXPECT_EQ(hits[2].colliderOwner, &owners[0]);
  EXPECT_NEAR(hits[1].distance, 3.0f, 0.05f);
}

TEST(PhysicsQueries, SphereSweepWithZeroTravelListsOverlaps) {
  PhysicsWorld w;
  Box(w, {2, 0, 0}, {1, 1, 1}, layer::Vehicle, &tagA);
  Box(w, {0, 0, 2.5f}, {1, 1, 1}, layer::Vehicle, &tagB);
  Box(w, {0, 0, 9}, {1, 1, 1}, layer::Vehicle, &tagC);
  auto hits = w.SphereCastAll({0, 0, 0}, 3, {0, 1, 0}, 0, 512);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].colliderOwner, &tagA);  // surfaces 1.5 and 2 from the centre
  EXPECT_EQ(hits[1].colliderOwner, &tagB);
  // Without travel the hits have distance 0, so the order checked above has to come from how near
  // the surfaces are.
  EXPECT_EQ(hits[0].distance, 0.0f);
  // A real sweep along +z meets the far box at 9 - 0.5 - 3.
  auto far = w.SphereCast({0, 0, 0}, 3, {0, 0, 1}, 20, 512);
  // The two boxes that already overlap the sphere at its start are passed over; the sweep reports
  // the first one it runs into.
  ASSERT_TRUE(far);
  EXPECT_EQ(far->colliderOwner, &tagC);
  EXPECT_NEAR(far->distance, 5.5f, 0.05f);
}

TEST(PhysicsQueries, LineCastStopsAtTheFirstBlocker) {
  PhysicsWorld w;
  // The wall fills y from 0 to 2 and z from 4.9 to 5.1. The first segment crosses it, the second
  // ends at z = 4 before reaching it, and the third passes above it at y = 3.
  Box(w, {0, 1, 5}, {4, 2, 0.2f}, 0, &tagA);
  EXPECT_TRUE(w.Linecast({0, 1, 0}, {0, 1, 10}));
  EXPECT_FALSE(w.Linecast({0, 1, 0}, {0, 1, 4}));
  EXPECT_FALSE(w.Linecast({0, 3, 0}, {0, 3, 10}));
}

TEST(PhysicsQueries, RayStartingInsideAColliderDoesNotReportIt) {
  PhysicsWorld w;
  Box(w, {0, 0, 0}, {2, 2, 2}, 0, &tagA);
  Box(w, {0, 0, 5}, {1, 1, 1}, 0, &tagB);
  // The origin is the centre of the first box. The ray leaves through that box's face at z = 1,
  // which must not count, and meets the second box at z = 4.5.
  auto hit = w.Raycast({0, 0, 0}, {0, 0, 1}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->colliderOwner, &tagB);
}

TEST(PhysicsQueries, TriggersAreSeenOnlyWhenAsked) {
  PhysicsWorld w;
  ColliderDesc d;
  d.shape = Shape::Box({1, 1, 1});
  d.pose.position = {0, 0, 3};
  d.trigger = true;
  d.owner = &tagA;
  w.CreateCollider(d);
  // Triggers are left out unless the caller passes Triggers::Collide; rays and overlaps share this
  // default.
  EXPECT_FALSE(w.Raycast({0, 0, 0}, {0, 0, 1}, 10));
  EXPECT_TRUE(w.Raycast({0, 0, 0}, {0, 0, 1}, 10, kAllLayers, Triggers::Collide));
  EXPECT_TRUE(w.OverlapSphere({0, 0, 0}, 5).empty());
  EXPECT_EQ(w.OverlapSphere({0, 0, 0}, 5, kAllLayers, Triggers::Collide).size(), 1u);
}

TEST(PhysicsQueries, BadArgumentsLogAndGiveEmptyResults) {
  PhysicsWorld w;
  Ground(w);
  engine::log::Capture cap;
  // NaN compares false with everything, so an ordinary range test does not catch it and it needs a
  // check of its own.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(w.Raycast({0, 5, 0}, {nan, -1, 0}, 10));
  EXPECT_FALSE(w.Raycast({0, 5, 0}, {0, 0, 0}, 10));
  EXPECT_FALSE(w.Raycast({nan, 5, 0}, {0, -1, 0}, 10));
  EXPECT_TRUE(w.OverlapSphere({0, 0, 0}, 0).empty());
  EXPECT_TRUE(w.OverlapSphere({0, 0, 0}, -2).empty());
  EXPECT_TRUE(w.SphereCastAll({0, 5, 0}, -1, {0, -1, 0}, 10).empty());
  EXPECT_TRUE(w.SphereCastAll({0, 5, 0}, 1, {0, nan, 0}, 10).empty());
  // Three calls above pass a radius that is not positive: 0, -2 and -1. Each must leave its own
  // message.
  EXPECT_GE(cap.Count("radius must be positive"), 3);
  EXPECT_GE(cap.Count("NaN"), 2);
  EXPECT_TRUE(cap.Contains("direction is zero"));
  // A huge distance is clamped, not fed to Bullet.
  EXPECT_TRUE(w.Raycast({0, 5, 0}, {0, -1, 0}, std::numeric_limits<float>::infinity()));
  // Shapes that cannot exist are refused.
  ColliderDesc d;
  d.shape = Shape::Sphere(0);
  EXPECT_FALSE(w.CreateCollider(d));
  d.shape = Shape::Capsule(-1, 2);
  EXPECT_FALSE(w.CreateCollider(d));
  EXPECT_TRUE(cap.Contains("CreateCollider refused"));
}

TEST(PhysicsBodies, AttachingTwiceOrToASecondBodyIsHandled) {
  PhysicsWorld w;
  BodyId a = w.CreateBody({});
  BodyId b = w.CreateBody({});
  ColliderDesc cd;
  cd.shape = Shape::Sphere(0.5f);
  ColliderId c = w.CreateCollider(cd);
  engine::log::Capture cap;
  EXPECT_TRUE(w.AttachCollider(c, a, {}));
  EXPECT_TRUE(w.AttachCollider(c, a, {}));  // same body again: only the pose is refreshed
  EXPECT_FALSE(w.AttachCollider(c, b, {}));
  EXPECT_TRUE(cap.Contains("already belongs to another body"));
  EXPECT_EQ(w.ColliderBody(c), a);
  // Destroying a body releases its collider but does not destroy it: the collider's id stays
  // usable, it has no body any more, and b can now take it.
  w.DestroyBody(a);
  EXPECT_FALSE(w.IsValid(a));
  EXPECT_FALSE(w.ColliderBody(c));
  EXPECT_TRUE(w.AttachCollider(c, b, {}));
  // Stale handles are ignored everywhere.
  w.AddForce(a, {0, 10, 0});
  EXPECT_EQ(w.Velocity(a), glm::vec3(0));
  w.DestroyBody(a);
}

TEST(PhysicsBodies, BallFallsAndRestsOnTheGround) {
  PhysicsWorld w;
  Ground(w);
  BodyId ball = Ball(w, {0, 3, 0});
  // Three seconds for a drop of 2.5 units, which takes about 0.7 s, leave ample time to settle
  // with the centre one radius above the ground.
  Steps(w, 150);
  EXPECT_NEAR(w.BodyPose(ball).position.y, 0.5f, 0.03f);
  EXPECT_LT(glm::length(w.Velocity(ball)), 0.05f);
}

TEST(PhysicsBodies, GravityOffAndKinematicHoldStill) {
  PhysicsWorld w;
  BodyId floating = Ball(w, {0, 3, 0});
  w.SetUseGravity(floating, false);
  BodyId kin = Ball(w, {5, 3, 0});
  w.SetKinematic(kin, true);
  Steps(w, 50);
  EXPECT_NEAR(w.BodyPose(floating).position.y, 3, 1e-4f);
  EXPECT_NEAR(w.BodyPose(kin).position.y, 3, 1e-4f);
  w.SetUseGravity(floating, true);
  // Ten steps are 0.2 s, in which a free fall covers about 0.5 * 9.81 * 0.2 * 0.2 = 0.2 units,
  // enough to pass below 2.9.
  Steps(w, 10);
  EXPECT_LT(w.BodyPose(floating).position.y, 2.9f);
}

TEST(PhysicsBodies, ForceAppliedOnceActsForOneStep) {
  PhysicsWorld w;
  BodyId b = Ball(w, {0, 0, 0}, 0.5f, 2);
  w.SetUseGravity(b, false);
  // The default mode is a force for the next step only. If it stayed on for all five steps, the
  // speed would end at 5 instead of 1.
  w.AddForce(b, {100, 0, 0});
  Steps(w, 5);
  // F dt / m = 100 * 0.02 / 2
  EXPECT_NEAR(w.Velocity(b).x, 1.0f, 1e-3f);
  // An impulse changes the speed by itself over the mass, 4 / 2 = 2, with no step length involved.
  w.AddForce(b, {0, 0, 4}, ForceMode::Impulse);
  Steps(w, 1);
  EXPECT_NEAR(w.Velocity(b).z, 2.0f, 1e-3f);
}

TEST(PhysicsBodies, DragSlowsTheBody) {
  PhysicsWorld w;
  BodyId b = Ball(w, {0, 0, 0});
  w.SetUseGravity(b, false);
  w.SetDrag(b, 10);
  w.SetVelocity(b, {10, 0, 0});
  Steps(w, 1);
  // Drag divides the speed by 1 + 10 * 0.02 = 1.2, giving 8.33. Multiplying by 1 - 0.2 instead
  // would give 8.0, which the tolerance of 0.05 rejects.
  EXPECT_NEAR(w.Velocity(b).x, 10.0f / 1.2f, 0.05f);
}

TEST(PhysicsBodies, ExplosionPushesAwayAndUpWithFalloff) {
  PhysicsWorld w;
  BodyId near = Ball(w, {2, 0, 0});
  BodyId far = Ball(w, {0, 0, 4});
  BodyId outside = Ball(w, {0, 0, -6});
  for (BodyId b : {near, far, outside}) {
    w.SetUseGravity(b, false);
    // Strength 10, centre at the origin, radius 5, and a centre lowered by 1 for the direction of
    // the push.
    w.AddExplosionForce(b, 10, {0, 0, 0}, 5, 1, ForceMode::Impulse);
  }
  Steps(w, 1);
  glm::vec3 vn = w.Velocity(near), vf = w.Velocity(far);
  EXPECT_GT(vn.x, 0);
  EXPECT_GT(vn.y, 0);  // the lowered centre lifts it
  EXPECT_GT(vf.z, 0);
  EXPECT_GT(vf.y, 0);
  EXPECT_GT(glm::length(vn), glm::length(vf));  // nearer is pushed harder
  // The falloff is linear in the distance from the true centre to the body's centre: 10 * (1 -
  // 2/5) = 6 for the near ball and 10 * (1 - 4/5) = 2 for the far one. Measured from the lowered
  // centre, the near ball would get only about 5.5. With a mass of 1 the speed equals the impulse.
  EXPECT_NEAR(glm::length(vn), 10 * (1 - 2.0f / 5), 1e-3f);
  EXPECT_EQ(w.Velocity(outside), glm::vec3(0));
}

TEST(PhysicsContacts, TriggerReportsEnterOnceAndExit) {
  PhysicsWorld w;
  ColliderDesc td;
  td.shape = Shape::Box({2, 2, 2});
  td.pose.position = {0, 0, 0};
  td.trigger = true;
  ColliderId trigger = w.CreateCollider(td);
  ColliderDesc cd;
  cd.shape = Shape::Capsule(0.3f, 1.8f);
  cd.pose.position = {-5, 0, 0};
  ColliderId mover = w.CreateCollider(cd);
  int enters = 0, exits = 0;
  for (int i = 0; i < 100; ++i) {
    // The mover has no body and is carried through by its pose, from x = -5 to 4.9 in steps of
    // 0.1. It overlaps the trigger from about x = -1.3 to 1.3, some 26 steps, yet enter may be
    // reported only once.
    w.SetColliderPose(mover, {{-5 + i * 0.1f, 0, 0}, {1, 0, 0, 0}});
    w.Step(kFixedStep);
    for (auto& e : w.TakeEvents()) {
      // The trigger comes first in the pair and the collider that entered it second.
      if (e.kind == ContactKind::TriggerEnter) { ++enters; EXPECT_EQ(e.a, trigger); EXPECT_EQ(e.b, mover); }
      if (e.kind == ContactKind::TriggerExit) ++exits;
    }
  }
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
}

TEST(PhysicsContacts, CollisionReportsImpulse) {
  PhysicsWorld w;
  ColliderId ground = Ground(w);
  BodyId ball = Ball(w, {0, 5, 0}, 0.5f, 3);
  float speedAtImpact = 0;
  float impulse = -1;
  int enters = 0;
  for (int i = 0; i < 200; ++i) {
    // Read the speed before the step, because by the time the event can be read the contact has
    // already stopped the ball.
    float vy = w.Velocity(ball).y;
    w.Step(kFixedStep);
    for (auto& e : w.TakeEvents()) {
      if (e.kind != ContactKind::CollisionEnter) continue;
      ++enters;
      EXPECT_TRUE(e.a == ground || e.b == ground);
      impulse = e.impulse;
      speedAtImpact = -vy;
    }
  }
  EXPECT_EQ(enters, 1);
  // A dead stop: impulse = m v (no bounce), give or take one step of gravity.
  EXPECT_NEAR(impulse, 3 * speedAtImpact, 3 * 9.81f * kFixedStep * 2);
  // A fall of 4.5 units ends at about 9.4 per second, so with a mass of 3 the impulse should be
  // near 28. This bound keeps the comparison above from passing on two tiny values.
  EXPECT_GT(impulse, 10);
}

TEST(PhysicsContacts, DestroyingDuringAStepListenerIsDeferred) {
  PhysicsWorld w;
  Ground(w);
  BodyId ball = Ball(w, {0, 2, 0});
  // The listener runs inside Step, while the world is still working on its bodies. The handle must
  // be invalid by the time Step returns.
  w.AddStepListener([&](float) { w.DestroyBody(ball); });
  EXPECT_TRUE(w.IsValid(ball));
  w.Step(kFixedStep);
  EXPECT_FALSE(w.IsValid(ball));
}

TEST(PhysicsJoints, HingeHoldsUntilRemoved) {
  PhysicsWorld w;
  BodyId b = Ball(w, {0, 5, 0});
  // The pivot lies one unit above the ball's centre, so the ball hangs from it and cannot get
  // further away than that.
  JointId h = w.CreateHinge(b, {}, {0, 6, 0}, {1, 0, 0});
  ASSERT_TRUE(h);
  Steps(w, 100);
  EXPECT_GT(w.BodyPose(b).position.y, 3.9f);  // swings below the pivot, stays within reach
  w.DestroyJoint(h);
  // With the joint gone, two seconds of free fall cover almost 20 units, and there is no ground
  // here to stop the ball.
  Steps(w, 100);
  EXPECT_LT(w.BodyPose(b).position.y, -5.0f);
}

// --- capsule mover ---------------------------------------------------------------------------

namespace {
// The shape is raised by 0.9, half its height of 1.8, so the collider's position is the point at
// its feet. The tests start it 0.02 above the floor to avoid beginning in overlap.
ColliderId Capsule(PhysicsWorld& w, glm::vec3 feet) {
  ColliderDesc d;
  d.shape = Shape::Capsule(0.3f, 1.8f, {0, 0.9f, 0});
  d.pose.position = feet;
  return w.CreateCollider(d);
}
}  // namespace

TEST(CapsuleMover, WalksUpToAWallAndStops) {
  PhysicsWorld w;
  Ground(w);
  Box(w, {0, 1.5f, 5}, {10, 3, 1});  // wall face at z = 4.5
  ColliderId c = Capsule(w, {0, 0.02f, 0});
  // The moves ask for 200 * 0.06 = 12 units in all, far more than the 4.2 up to the wall. The
  // slight downward part keeps the capsule pressed to the floor, which the grounded check below
  // needs.
  for (int i = 0; i < 200; ++i) w.MoveCapsule(c, glm::vec3(0, -0.1f, 3) * kFixedStep);
  glm::vec3 p = w.ColliderPose(c).position;
  EXPECT_NEAR(p.z, 4.5f - 0.3f, 0.05f);
  EXPECT_NEAR(p.y, 0.0f, 0.05f);
  auto m = w.MoveCapsule(c, glm::vec3(0, -0.1f, 3) * kFixedStep);
  EXPECT_TRUE(m.sides);
  EXPECT_TRUE(m.grounded);
  EXPECT_NEAR(m.displacement.z, 0, 1e-3f);
}

TEST(CapsuleMover, SlidesAlongAWallAtAnAngle) {
  PhysicsWorld w;
  Ground(w);
  Box(w, {0, 1.5f, 5}, {20, 3, 1});
  ColliderId c = Capsule(w, {0, 0.02f, 4.0f});
  // Only 0.2 units are free in front of the capsule: the wall face is at 4.5, less the radius 0.3
  // and the start at 4.0. The move must lose most of its z part and keep nearly all of its 0.5 in
  // x.
  auto m = w.MoveCapsule(c, glm::vec3(1, 0, 1) * 0.5f);
  EXPECT_GT(m.displacement.x, 0.45f);
  EXPECT_LT(w.ColliderPose(c).position.z, 4.21f);
}

TEST(CapsuleMover, FallsOffALedgeAndLands) {
  PhysicsWorld w;
  Ground(w, 0);
  Box(w, {0, 1.5f, 0}, {4, 3, 4});  // a block 3 high, edge at z = 2
  ColliderId c = Capsule(w, {0, 3.02f, 1});
  float vy = 0;
  std::vector<bool> grounded;
  for (int i = 0; i < 150; ++i) {
    vy += -12 * kFixedStep;
    auto m = w.MoveCapsule(c, glm::vec3(0, vy, 2) * kFixedStep);
    // Clear the fall speed while standing; otherwise gravity would add up along the block and the
    // capsule would leave the edge already falling fast.
    if (m.grounded) vy = 0;
    grounded.push_back(m.grounded);
  }
  EXPECT_TRUE(grounded.front());
  // The record must read as grounded, then one stretch of air, then grounded to the end. Any
  // bounce or flicker after landing fails the all_of check.
  auto firstAir = std::find(grounded.begin(), grounded.end(), false);
  ASSERT_NE(firstAir, grounded.end());
  auto landed = std::find(firstAir, grounded.end(), true);
  ASSERT_NE(landed, grounded.end());
  EXPECT_TRUE(std::all_of(landed, grounded.end(), [](bool g) { return g; }));
  EXPECT_NEAR(w.ColliderPose(c).position.y, 0, 0.05f);
  EXPECT_GT(w.ColliderPose(c).position.z, 2.3f);
}

TEST(CapsuleMover, ClimbsALowStepButNotAHighOne) {
  PhysicsWorld w;
  Ground(w);
  Box(w, {0, 0.1f, 3}, {10, 0.2f, 2});   // a 0.2 curb from z = 2
  Box(w, {0, 0.5f, -3}, {10, 1.0f, 2});  // a 1.0 block toward -z from z = -2
  ColliderId up = Capsule(w, {0, 0.02f, 1});
  ColliderId blocked = Capsule(w, {3, 0.02f, -1});
  for (int i = 0; i < 60; ++i) {
    // Sixty moves of 0.04 ask for 2.4 units. The first capsule has to get over the curb to pass z
    // = 2.5, while the second would reach z = -3.4 if the block did not hold it at -1.7.
    w.MoveCapsule(up, glm::vec3(0, -0.5f, 2) * kFixedStep);
    w.MoveCapsule(blocked, glm::vec3(0, -0.5f, -2) * kFixedStep);
  }
  EXPECT_NEAR(w.ColliderPose(up).position.y, 0.2f, 0.05f);
  EXPECT_GT(w.ColliderPose(up).position.z, 2.5f);
  EXPECT_NEAR(w.ColliderPose(blocked).position.z, -2 + 0.3f, 0.05f);
  EXPECT_NEAR(w.ColliderPose(blocked).position.y, 0, 0.05f);
}

TEST(CapsuleMover, DeterministicRuns) {
  auto run = [] {
    PhysicsWorld w;
    Ground(w);
    Box(w, {0, 1.5f, 5}, {10, 3, 1});
    // The ball drops into the capsule's path and off its centre line, so the run mixes the mover
    // with simulated contacts.
    BodyId b = Ball(w, {0.2f, 4, 3});
    ColliderId c = Capsule(w, {0, 0.02f, 0});
    for (int i = 0; i < 120; ++i) {
      w.MoveCapsule(c, glm::vec3(0.3f, -0.1f, 2) * kFixedStep);
      w.Step(kFixedStep);
    }
    return std::make_pair(w.ColliderPose(c).position, w.BodyPose(b).position);
  };
  auto a = run(), b = run();
  // Compared without a tolerance: two fresh worlds given the same calls must agree to the last
  // bit.
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
}

TEST(PhysicsQueries, StaticMeshAnswersRaysAndOverlapsAndCarriesBodies) {
  PhysicsWorld w;
  // A ramp: two triangles rising from y = 0 at z = 0 to y = 5 at z = 10.
  auto ramp = std::make_shared<MeshData>();
  ramp->vertices = {{-5, 0, 0}, {5, 0, 0}, {5, 5, 10}, {-5, 5, 10}};
  // This winding makes both triangles face upwards, as the positive normal.y below confirms.
  ramp->indices = {0, 2, 1, 0, 3, 2};
  ColliderDesc d;
  d.shape = Shape::Mesh(ramp);
  d.owner = &tagA;
  ColliderId mesh = w.CreateCollider(d);
  ASSERT_TRUE(mesh);
  auto hit = w.Raycast({0, 50, 5}, {0, -1, 0}, 60);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 2.5f, 1e-3f);
  // The ramp rises 5 over 10, so its upward normal is (0, 2, -1) / sqrt(5), with y about 0.894.
  EXPECT_NEAR(hit->normal.y, 2 / std::sqrt(5.0f), 1e-3f);
  EXPECT_EQ(hit->colliderOwner, &tagA);
  // Above z = 5 the surface is at 2.5. A centre at 3.5 is 1 * 0.894 from the plane, inside the
  // radius of 1.5; one at 6 is 3.5 * 0.894 = 3.1 away, outside it.
  EXPECT_EQ(w.OverlapSphere({0, 3.5f, 5}, 1.5f).size(), 1u);
  EXPECT_TRUE(w.OverlapSphere({0, 6, 5}, 1.5f).empty());
  // A ball rolls down the ramp.
  BodyId ball = Ball(w, {0, 6, 8});
  Steps(w, 100);
  EXPECT_LT(w.BodyPose(ball).position.z, 6);
  // Bad meshes are refused.
  engine::log::Capture cap;
  auto broken = std::make_shared<MeshData>();
  broken->vertices = {{0, 0, 0}};
  // There is only vertex 0, so the indices 1 and 2 point past the end.
  broken->indices = {0, 1, 2};
  d.shape = Shape::Mesh(broken);
  EXPECT_FALSE(w.CreateCollider(d));
  EXPECT_TRUE(cap.Contains("index out of range"));
}

TEST(PhysicsBodies, TorqueAndAngularVelocity) {
  PhysicsWorld w;
  BodyId b = Ball(w, {0, 0, 0}, 0.5f, 1);
  w.SetUseGravity(b, false);
  w.SetAngularDrag(b, 0);
  w.AddTorque(b, {0, 1, 0}, ForceMode::Impulse);
  Steps(w, 1);
  // A solid ball of 1 kg, radius 0.5 (inertia from its box: m (2 r)^2 / 6 = 1/6).
  EXPECT_GT(w.AngularVelocity(b).y, 1);
  // Stop the spin first, so that the next reading shows the second push alone.
  w.SetAngularVelocity(b, {0, 0, 0});
  // The offset push gives a spin of (0.5, 0, 0) x (0, 0, 1) = (0, -0.5, 0), about -3 per second
  // with an inertia of 1/6. The linear speed is 1, the same as for a push through the centre.
  w.AddForceAtPosition(b, {0, 0, 1}, {0.5f, 0, 0}, ForceMode::Impulse);
  Steps(w, 1);
  EXPECT_NEAR(w.Velocity(b).z, 1, 1e-3f);
  EXPECT_LT(w.AngularVelocity(b).y, -1);  // pushed forward on its right side: turns left
}

TEST(CapsuleMover, WalksUpGentleSlopesButNotSteepOnes) {
  struct Case {
    float degrees;
    bool climbs;
  };
  for (Case c : {Case{20, true}, Case{35, true}, Case{60, false}}) {
    PhysicsWorld w;
    Ground(w);
    // A long slab tilted about x, rising toward +z from z = 2.
    float a = glm::radians(c.degrees);
    ColliderDesc d;
    d.shape = Shape::Box({6, 0.2f, 20});
    // The angle is negative because a positive turn about x would tip the +z end down.
    d.pose.rotation = glm::angleAxis(-a, glm::vec3(1, 0, 0));
    // The rotated 10 units are half the slab's length and put its lower end at z = 2. Going down
    // by half the thickness, scaled by the cosine, brings the top edge there level with the
    // ground, so there is no lip to step over.
    d.pose.position = glm::vec3(0, -0.1f * std::cos(a), 2) + d.pose.rotation * glm::vec3(0, 0, 10);
    w.CreateCollider(d);
    ColliderId cap = Capsule(w, {0, 0.02f, 0});
    float vy = 0;
    for (int i = 0; i < 150; ++i) {
      vy -= 12 * kFixedStep;
      auto m = w.MoveCapsule(cap, glm::vec3(0, vy, 3) * kFixedStep);
      if (m.grounded) vy = 0;
    }
    glm::vec3 p = w.ColliderPose(cap).position;
    if (c.climbs) {
      EXPECT_GT(p.y, 1.0f) << c.degrees << " degrees";
      // The feet must lie on the line of the ramp: at 20 degrees and z = 8 that is 0.364 * 6 =
      // 2.2. The tolerance leaves room for the round bottom, which touches a slope beside its
      // lowest point.
      EXPECT_NEAR(p.y, std::tan(a) * (p.z - 2), 0.35f) << c.degrees << " degrees";
    } else {
      // On the steep slab the capsule may nudge up a little at the foot, but it must not gain
      // height over the 150 moves.
      EXPECT_LT(p.y, 0.5f) << c.degrees << " degrees";
      EXPECT_LT(p.z, 2.6f) << c.degrees << " degrees";
    }
  }
}

// Objects that physics does not move are re-bounded only where they are posed, not by each step:
// a kinematic body or a moved collider left alone for many steps is still met where it was put
// last, by rays and by a ball that falls onto it.
TEST(PhysicsBodies, RestingKinematicObjectsAreMetWhereTheyWerePosedLast) {
  PhysicsWorld w;
  ColliderId plate;
  BodyId platform = BoxBody(w, {0, 0, 0}, {4, 1, 4}, 10, true, &plate);
  ColliderId slab = Box(w, {-20, -0.5f, 0}, {4, 1, 4});
  Steps(w, 100);
  struct Case {
    const char* what;
    glm::vec3 at;
  };
  for (const Case& c : {Case{"kinematic body", {20, -0.5f, 0}}, Case{"moved collider", {-20, -0.5f, 10}}}) {
    SCOPED_TRACE(c.what);
    const bool body = std::string(c.what) == "kinematic body";
    const glm::vec3 from = body ? glm::vec3(0, -0.5f, 0) : glm::vec3(-20, -0.5f, 0);
    if (body) {
      w.SetBodyPose(platform, {c.at, {1, 0, 0, 0}});
    } else {
      w.SetColliderPose(slab, {c.at, {1, 0, 0, 0}});
    }
    // Met at once, before any step, and never again at the old place.
    EXPECT_FALSE(w.Raycast(from + glm::vec3(0, 10, 0), {0, -1, 0}, 20));
    auto hit = w.Raycast(c.at + glm::vec3(0, 10, 0), {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, body ? plate : slab);
    EXPECT_NEAR(hit->point.y, 0, 1e-3f);
    // Left alone long enough for the broadphase to file it with what never moves, it still holds
    // up a ball dropped onto it.
    Steps(w, 100);
    EXPECT_FALSE(w.Raycast(from + glm::vec3(0, 10, 0), {0, -1, 0}, 20));
    BodyId ball = Ball(w, c.at + glm::vec3(0, 3, 0));
    Steps(w, 150);
    EXPECT_NEAR(w.BodyPose(ball).position.y, 0.5f, 0.03f);
    EXPECT_NEAR(w.BodyPose(ball).position.x, c.at.x, 0.05f);
  }
}

// Trigger tests follow the triggers as they come and go: a freed slot taken by a solid collider
// raises no trigger events, and a trigger made in a freed slot reports its enter.
TEST(PhysicsContacts, TriggersInReusedSlotsReportAsTheyAre) {
  PhysicsWorld w;
  auto make = [&](bool trigger, glm::vec3 at) {
    ColliderDesc d;
    d.shape = Shape::Box({2, 2, 2});
    d.pose.position = at;
    d.trigger = trigger;
    return w.CreateCollider(d);
  };
  ColliderDesc cd;
  cd.shape = Shape::Sphere(0.3f);
  cd.pose.position = {0, 0, 0};
  ColliderId mover = w.CreateCollider(cd);
  auto enters = [&] {
    int n = 0;
    for (auto& e : w.TakeEvents()) n += e.kind == ContactKind::TriggerEnter;
    return n;
  };
  ColliderId t = make(true, {0, 0, 0});
  Steps(w, 2);
  EXPECT_EQ(enters(), 1);
  w.DestroyCollider(t);
  ColliderId solid = make(false, {0, 0, 0});  // the trigger's slot
  EXPECT_EQ(solid.index, t.index);
  Steps(w, 2);
  EXPECT_EQ(enters(), 0);
  w.DestroyCollider(solid);
  ColliderId other = make(false, {10, 0, 0});
  w.DestroyCollider(other);
  ColliderId again = make(true, {0, 0, 0});
  Steps(w, 2);
  EXPECT_EQ(enters(), 1);
  (void)mover;
  (void)again;
}

// A kinematic body moved a little each step (a remote car, a platform) moves at that speed for
// what touches it: a box resting on a platform that slides along is carried by the friction, and
// the platform reports the speed it is posed at.
TEST(PhysicsBodies, AKinematicBodyPosedEachStepCarriesWhatRestsOnIt) {
  PhysicsWorld w;
  BodyId platform = BoxBody(w, {0, 0, 0}, {6, 0.5f, 6}, 100, true);
  BodyId box = BoxBody(w, {0, 0.75f, 0}, {1, 1, 1}, 1, false);
  Steps(w, 60);  // settled on the platform
  const float speed = 1.5f;
  glm::vec3 at(0);
  for (int i = 0; i < 100; ++i) {
    at.x += speed * kFixedStep;
    w.SetBodyPose(platform, {at, {1, 0, 0, 0}});
    w.Step(kFixedStep);
  }
  EXPECT_NEAR(w.Velocity(platform).x, speed, 0.01f);
  // Two seconds at 1.5 m/s: the box went along, behind only by the fraction of a second friction
  // took to bring it up to speed (it would stay where it was on a platform that slid under it).
  EXPECT_NEAR(w.BodyPose(box).position.x, at.x, 0.5f);
  EXPECT_NEAR(w.Velocity(box).x, speed, 0.2f);
}

// A kinematic body put somewhere far away in one go arrives at rest: what it lands beside is not
// hit at the speed of the jump.
TEST(PhysicsBodies, AKinematicBodyPutFarAwayArrivesAtRest) {
  PhysicsWorld w;
  Ground(w);
  BodyId kin = Ball(w, {0, 3, 0});
  w.SetKinematic(kin, true);
  BodyId resting = Ball(w, {41.0f, 0.5f, 0});  // just touching where the kinematic one lands
  Steps(w, 60);
  w.SetBodyPose(kin, {{40, 0.5f, 0}, {1, 0, 0, 0}});
  Steps(w, 1);
  EXPECT_LT(glm::length(w.Velocity(kin)), 1e-3f);
  Steps(w, 30);
  EXPECT_LT(glm::length(w.Velocity(resting)), 0.5f);
}
