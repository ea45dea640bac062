/*
 * Pins down the conventions and edge cases of the math helpers that other code builds on: axis
 * directions, rotation order, the short way round for angles, smoothing, rounding and bounded
 * steps. The tests mostly rotate known axes and compare the resulting vectors within a tolerance.
 */
#include "engine/math/math.h"

#include <gtest/gtest.h>

using namespace engine;

static void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathConventions, EulerTurnsForwardTheAgreedWay) {
  ExpectVec(Euler(0, 90, 0) * kForward, kRight);   // positive yaw: +z toward +x
  ExpectVec(Euler(90, 0, 0) * kForward, kDown);    // positive pitch: +z toward -y
  ExpectVec(Euler(0, 0, 90) * kRight, kUp);        // positive roll: +x toward +y
  // Applied z, then x, then y: yaw of the pitched vector.
  ExpectVec(Euler(90, 90, 0) * kForward, kDown);
  ExpectVec(Euler(0, 90, 90) * kUp, Euler(0, 90, 0) * (Euler(0, 0, 90) * kUp));
}

TEST(MathConventions, EulerAnglesRoundTrip) {
  const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 90.5f, 0}, {45, 200, 10}, {0, 359, 0}};
  for (const Vec3& e : cases) {
    Quat q = Euler(e);
    // Compares rotated axes and not the angles, since different angles can describe the same
    // rotation, such as 0 and 360. Two axes are needed because one alone would not reveal a wrong
    // turn about itself.
    ExpectVec(Euler(EulerAngles(q)) * kForward, q * kForward);
    ExpectVec(Euler(EulerAngles(q)) * kUp, q * kUp);
  }
  ExpectVec(EulerAngles(Euler(10, 20, 30)), {10, 20, 30}, 1e-3f);
}

TEST(MathConventions, LookRotationPointsForwardAtTarget) {
  ExpectVec(LookRotation(kRight) * kForward, kRight);
  ExpectVec(LookRotation(kRight) * kUp, kUp);
  EXPECT_NEAR(EulerAngles(LookRotation({1, 0, 1})).y, 45.0f, 1e-3f);
  ExpectVec(LookRotation(Vec3(0)) * kForward, kForward);  // degenerate: identity
  ExpectVec(LookRotation(kUp) * kForward, kUp);           // parallel to up still looks there
}

TEST(MathAngles, DeltaAngleAndLerpAngleTakeTheShortWay) {
  EXPECT_FLOAT_EQ(DeltaAngle(359, 1), 2);
  EXPECT_FLOAT_EQ(DeltaAngle(1, 359), -2);
  EXPECT_FLOAT_EQ(DeltaAngle(0, 180), 180);
  // The short way from 350 to 10 is +20, so half of it gives 360. The result is not wrapped back
  // to 0.
  EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360);
}

TEST(MathAngles, SmoothDampAngleAcrossZeroGoesTheShortWay) {
  // The velocity is carried from call to call by reference, so it starts at zero once and must not
  // be reset inside the loop.
  float v = 0;
  float a = 359;
  for (int i = 0; i < 200; ++i) {
    float next = SmoothDampAngle(a, 1, v, 0.15f, 0.02f);
    EXPECT_GE(next, a - 1e-3f) << "moved backwards through 180 at step " << i;
    a = next;
  }
  // The angle climbs from 359 towards 361 without wrapping, so Repeat brings it back to 1 for the
  // check.
  EXPECT_NEAR(Repeat(a, 360), 1, 1e-2f);
}

TEST(MathSmoothing, SmoothDampNeverOvershoots) {
  float v = 0, x = 0;
  for (int i = 0; i < 500; ++i) {
    x = SmoothDamp(x, 10, v, 0.1f, 0.02f);
    ASSERT_LE(x, 10.0f);
  }
  EXPECT_NEAR(x, 10, 1e-3f);
}

TEST(MathRounding, HalvesGoToEven) {
  struct Case { float in; int out; };
  // Plain rounding away from zero would give 3 for 2.5 and 1 for 0.5; the rows with 2.4 and 2.6
  // show that only exact halves are special.
  const Case cases[] = {{2.5f, 2}, {3.5f, 4}, {0.5f, 0}, {1.5f, 2}, {-2.5f, -2}, {2.4f, 2}, {2.6f, 3}};
  for (auto c : cases) EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
}

TEST(MathMoves, MoveTowardsAndRotateTowardsStopAtTheTarget) {
  EXPECT_FLOAT_EQ(MoveTowards(0.0f, 1.0f, 0.3f), 0.3f);
  EXPECT_FLOAT_EQ(MoveTowards(0.9f, 1.0f, 0.3f), 1.0f);
  ExpectVec(MoveTowards(Vec3(0), Vec3(10, 0, 0), 3), {3, 0, 0});
  Quat q = RotateTowards(kIdentity, Euler(0, 90, 0), 30);
  EXPECT_NEAR(Angle(kIdentity, q), 30, 1e-2f);
  // The target is 20 degrees away and the step allows 30, so the turn ends on the target and not
  // 10 degrees past it.
  EXPECT_NEAR(Angle(RotateTowards(kIdentity, Euler(0, 20, 0), 30), Euler(0, 20, 0)), 0, 1e-2f);
}
