/*
 * Rotation helpers, scalar interpolation and smoothed following. Euler and EulerAngles are a pair
 * that must agree on the Y * X * Z order, and angles are in degrees at the interface but radians
 * inside. The scalar helpers build on Clamp and Repeat. The SmoothDamp versions keep no state of
 * their own: the caller passes the same velocity variable back on every step.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::Math {

// The rightmost factor acts first: roll about forward, then pitch about right, then yaw about up.
Quat Euler(const Vec3& d) {
  const Quat qx = glm::angleAxis(d.x * kDeg2Rad, kRight);
  const Quat qy = glm::angleAxis(d.y * kDeg2Rad, kUp);
  const Quat qz = glm::angleAxis(d.z * kDeg2Rad, kForward);
  return qy * qx * qz;
}

Vec3 EulerAngles(const Quat& qIn) {
  const Quat q = glm::normalize(qIn);
  // Matrix of q, decomposed for the Y * X * Z order.
  const glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]; for R = Ry Rx Rz, row 1 col 2 = -sin(x).
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  // The clamp above keeps rounding from pushing the sine past 1, where asin gives NaN.
  float x = std::asin(sx);
  float y, z;
  // The limit is about 89.2 degrees of pitch. Below it cos(x) is positive and cancels out of both
  // atan2 calls.
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold roll into yaw
    // Here yaw and roll turn about the same axis, so only their combination survives: (90, 30, 10)
    // comes back as about (90, 20, 0).
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  auto wrap = [](float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360; this brings it back to 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
  };
  return {wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg)};
}

Quat AngleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis)); }

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  if (glm::length(forward) < 1e-6f) return Identity();
  const Vec3 f = glm::normalize(forward);
  Vec3 r = glm::cross(up, f);
  // Up is parallel to forward or zero, so another reference is needed: world up, or right when
  // forward is itself nearly vertical.
  if (glm::length(r) < 1e-6f) r = glm::cross(std::fabs(f.y) < 0.99f ? kUp : kRight, f);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, so the sign is dropped and the result stays within 0 to 180.
  const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

float Clamp(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
float MoveTowards(float c, float t, float maxDelta) {
  if (std::fabs(t - c) <= maxDelta) return t;
  return c + (t > c ? maxDelta : -maxDelta);
}
// Floor makes negatives wrap upwards: Repeat(-30, 360) is 330.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Takes the shorter way round: 350 to 10 gives 20, 10 to 350 gives -20, and a half turn stays
// +180.
float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float SmoothDamp(float current, float target, float& v, float smoothTime, float maxSpeed, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x) without calling exp. From 0 to 10 at rest, with smoothTime 1, dt 0.5 and
  // an ample maxSpeed, x is 1, k about 0.368, the result about 2.63 and v about 7.37.
  const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float maxChange = maxSpeed * smoothTime;
  float c = Clamp(current - target, -maxChange, maxChange);
  const float requested = target;
  const float t = current - c;
  const float q = (v + omega * c) * dt;
  v = (v - omega * q) * k;
  float result = t + (c + q) * k;
  // Positive only once the result has passed the real target: stop there and drop the velocity, so
  // it cannot overshoot.
  if ((requested - current) * (result - requested) > 0.0f) {
    result = requested;
    v = 0.0f;
  }
  return result;
}

namespace {

// The critically damped follow for vectors: the length of the step is limited
// as a whole, so the path stays straight.
template <typename V>
V SmoothDampVector(const V& current, const V& target, V& v, float smoothTime, float maxSpeed, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  V c = current - target;
  const float maxLen = maxSpeed * smoothTime;
  const float len = glm::length(c);
  if (len > maxLen && len > 0.0f) c = c / len * maxLen;
  const V t = current - c;
  const V q = (v + omega * c) * dt;
  v = (v - omega * q) * k;
  V result = t + (c + q) * k;
  // The dot product is the vector form of the overshoot test, measured along the line from current
  // to target.
  if (glm::dot(target - current, result - target) > 0.0f) {
    result = target;
    v = V(0);
  }
  return result;
}

}  // namespace

Vec2 SmoothDamp(const Vec2& current, const Vec2& target, Vec2& v, float smoothTime, float maxSpeed, float dt) {
  return SmoothDampVector(current, target, v, smoothTime, maxSpeed, dt);
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& v, float smoothTime, float maxSpeed, float dt) {
  return SmoothDampVector(current, target, v, smoothTime, maxSpeed, dt);
}

}  // namespace Engine::Math
