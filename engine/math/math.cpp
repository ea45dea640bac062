/*
 * Implements the scalar, vector and rotation helpers as free functions that keep no state of their
 * own. The angle versions reduce to the plain ones: Repeat feeds DeltaAngle, which turns a target
 * into the nearest equivalent of the current angle. Directions pass through SafeNormalize, whose
 * zero result tells the rotation builders that there is no direction. Damping is the one process
 * that spans calls, so the caller keeps one velocity per damped value and passes it back each
 * step.
 */
#include "engine/math/math.h"

#include <algorithm>
#include <cmath>

namespace engine {

// NaN fails both comparisons and comes back unchanged.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float InverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  return Clamp01((v - a) / (b - a));
}

// floor rounds down, so negatives wrap upward: Repeat(-30, 360) is -30 + 360 = 330. length must be
// positive.
float Repeat(float t, float length) {
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it wraps to 340 and becomes -20.
float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

// The result is not wrapped: from 350 to 10 with t = 1 it is 370.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

// Within reach it returns target as given, otherwise an unwrapped step: from 350 to 10 with
// maxDelta 5 it is 355.
float MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

// Critically damped spring, integrated with the usual rational approximation of exp(-omega*dt).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed) {
  // Keeps omega finite when smoothTime is zero or negative.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float expo = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTarget = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance the spring sees limits its speed; target then moves to match the
  // shortened distance.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  // From 0 to 10 at rest, with smoothTime 1 and dt 0.1: omega is 2, expo about 0.819, temp -2, so
  // velocity becomes about 3.28 and output about 0.17.
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * expo;
  float output = target + (change + temp) * expo;
  // Never overshoot the target.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    // output already equals the target, so velocity becomes 0; the dt test avoids 0/0.
    velocity = dt > 0.0f ? (output - originalTarget) / dt : 0.0f;
  }
  return output;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt,
                      float maxSpeed) {
  // Moves target to within half a turn of current, so 350 damps towards 370 rather than back to
  // 10.
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, velocity, smoothTime, dt, maxSpeed);
}

float RoundHalfEven(float v) { return std::nearbyint(v); }  // default FE_TONEAREST: ties to even
int RoundToInt(float v) { return static_cast<int>(RoundHalfEven(v)); }
// The tolerance is 8e-6 up to magnitude 8 and grows with the larger value beyond it, to 0.001 at
// 1000.
bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}
float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
  Vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDistance || len == 0.0f) return target;
  return current + d / len * maxDistance;
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float expo = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 change = current - target;
  Vec3 originalTarget = target;
  // Limits the vector's length rather than each component, so the direction to the target is kept.
  change = ClampMagnitude(change, maxSpeed * smoothTime);
  Vec3 t = current - change;
  Vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * expo;
  Vec3 output = t + (change + temp) * expo;
  // A positive dot product means output lies past the target as seen from current.
  if (glm::dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    velocity = dt > 0.0f ? (output - originalTarget) / dt : Vec3(0);
  }
  return output;
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
  float len2 = glm::dot(v, v);
  // Comparing squares saves the root for vectors that are short enough. (3, 4, 0) limited to 2.5
  // gives (1.5, 2, 0).
  if (len2 > maxLength * maxLength && len2 > 0.0f) return v / std::sqrt(len2) * maxLength;
  return v;
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& n) {
  float n2 = glm::dot(n, n);
  if (n2 < 1e-12f) return v;
  // Dividing by n2 lets the normal have any length.
  return v - n * (glm::dot(v, n) / n2);
}

Vec3 SafeNormalize(const Vec3& v) {
  float len = glm::length(v);
  return len > 1e-6f ? v / len : Vec3(0);
}

float Angle(const Vec3& from, const Vec3& to) {
  float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine just past 1, where acos returns NaN.
  float d = Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(d) * kRad2Deg;
}

// axis only picks the sign: forward to right about up is +90, right to forward is -90.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  float a = Angle(from, to);
  Vec3 c = glm::cross(from, to);
  return glm::dot(axis, c) < 0.0f ? -a : a;
}

float Magnitude(const Vec3& v) { return glm::length(v); }
float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Quat AngleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDeg2Rad, SafeNormalize(axis));
}

Quat Euler(float x, float y, float z) {
  // EulerAngles decomposes exactly this product, so the order must change in both or neither.
  return AngleAxis(y, kUp) * AngleAxis(x, kRight) * AngleAxis(z, kForward);
}
Quat Euler(const Vec3& d) { return Euler(d.x, d.y, d.z); }

Vec3 EulerAngles(const Quat& qIn) {
  // Decompose q = Ry * Rx * Rz. Columns of the rotation matrix give the angles directly.
  Quat q = glm::normalize(qIn);
  glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]. Forward (col 2) = (sin y cos x, -sin x, cos y cos x).
  float sx = -m[2][1];
  sx = Clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold roll into yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  // Repeat can round a tiny negative angle up to exactly 360, which is folded to 0.
  auto wrap = [](float rad) {
    float d = Repeat(rad * kRad2Deg, 360.0f);
    return d >= 360.0f ? 0.0f : d;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = SafeNormalize(forward);
  if (glm::dot(f, f) == 0.0f) return kIdentity;
  Vec3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-10f) {
    // Forward parallel to up: pick any perpendicular right.
    r = glm::cross(std::fabs(f.x) < 0.9f ? kRight : kForward, f);
    // For f straight up, the first cross gives +z and this one +x, so right stays +x.
    r = glm::cross(f, r);
  }
  r = glm::normalize(r);
  // Recomputed from f and r, so the caller's up need not be perpendicular to forward.
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 a = SafeNormalize(from), b = SafeNormalize(to);
  if (glm::dot(a, a) == 0.0f || glm::dot(b, b) == 0.0f) return kIdentity;
  float d = glm::dot(a, b);
  // For opposite vectors both 1 + d and the cross product vanish, so a half turn about some
  // perpendicular axis is used. kUp steps in when a lies along x.
  if (d < -0.999999f) {
    Vec3 axis = glm::cross(kRight, a);
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(kUp, a);
    return glm::angleAxis(kPi, glm::normalize(axis));
  }
  Vec3 c = glm::cross(a, b);
  // Normalising (1 + d, c) yields the half-angle quaternion without trigonometry: forward to right
  // gives (1, 0, 1, 0), a 90 degree yaw.
  return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
  t = Clamp01(t);
  // b and -b are the same rotation; the sign nearer to a gives the short way.
  Quat bb = glm::dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(glm::slerp(a, bb, t));
}

float Angle(const Quat& a, const Quat& b) {
  float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  // Rotations closer than about 0.16 degrees count as equal, so RotateTowards snaps to its goal
  // there and never divides by zero.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat Inverse(const Quat& q) { return glm::inverse(q); }
Quat Normalize(const Quat& q) { return glm::normalize(q); }

}  // namespace engine
