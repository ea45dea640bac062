#pragma once
// Math conventions of the whole game, on glm.
//   Axes: y up, z forward, x right. A positive yaw turns +z toward +x; a positive pitch turns +z
//   toward -y. Euler angles are degrees, applied z, then x, then y: Euler(x, y, z) = Ry * Rx * Rz.
//   "Rounded" means halves to even; "fraction dropped" means truncation toward zero.
// The helpers below are the ones gameplay code names: smoothing, angle-aware interpolation, look
// rotations. Angles in and out are degrees unless a name says otherwise.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kBack{0, 0, -1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kDown{0, -1, 0};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kLeft{-1, 0, 0};
inline const Quat kIdentity{1, 0, 0, 0};

// --- scalars ---
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
int ClampInt(int v, int lo, int hi);
float Lerp(float a, float b, float t);          // t clamped to [0, 1]
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);   // clamped to [0, 1]; 0 when a == b
float Repeat(float t, float length);            // t wrapped into [0, length)
float DeltaAngle(float current, float target);  // shortest signed difference, in (-180, 180]
float LerpAngle(float a, float b, float t);     // the short way round, t clamped
float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed = 1e30f);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt,
                      float maxSpeed = 1e30f);
float RoundHalfEven(float v);                   // 2.5 -> 2, 3.5 -> 4, -2.5 -> -2
int RoundToInt(float v);                        // halves to even
bool Approximately(float a, float b);
float Sign(float v);                            // 1 for v >= 0, else -1

// --- vectors ---
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);  // t clamped
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed = 1e30f);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);
Vec3 SafeNormalize(const Vec3& v);              // zero stays zero
float Angle(const Vec3& from, const Vec3& to);  // unsigned, degrees, 0 for a zero vector
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
float Magnitude(const Vec3& v);
float Distance(const Vec3& a, const Vec3& b);
bool IsFinite(const Vec3& v);

// --- rotations ---
Quat Euler(float x, float y, float z);
Quat Euler(const Vec3& degrees);
Vec3 EulerAngles(const Quat& q);                // each component in [0, 360)
Quat AngleAxis(float degrees, const Vec3& axis);
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);  // identity for a zero forward
Quat FromToRotation(const Vec3& from, const Vec3& to);
Quat Slerp(const Quat& a, const Quat& b, float t);  // t clamped, the short way
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float Angle(const Quat& a, const Quat& b);
Quat Inverse(const Quat& q);
Quat Normalize(const Quat& q);

}  // namespace engine
