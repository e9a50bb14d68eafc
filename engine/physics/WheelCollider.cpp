#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

using namespace PhysicsDetail;

namespace {
constexpr float kMinRollingSpeed = 1.0f;  ///< slip denominators never drop below this (m/s)
constexpr float kBumpStopFactor = 10.0f;  ///< stiffness of the end stop relative to the spring
constexpr float kTwoPi = 6.28318531f;
// Share of the slip a tyre may take away in one step; below 1 so the wheels of
// one car, acting together through its rotation, never overshoot into jitter.
constexpr float kSlipRelax = 0.5f;
// Rolling resistance: a force against the rolling direction of this share of the load.
constexpr float kRollingResistance = 0.01f;
// Below this ground speed (m/s) the tread sticks: its deflection, the slip
// summed over the steps, pulls the contact back, so a held wheel holds a
// steady load (a parked car on a slope) instead of creeping. It fades out
// linearly up to this speed, so rolling and sliding tyres are untouched.
constexpr float kStickSpeed = 0.5f;
// Share of the tread's deflection pulled back in one step.
constexpr float kStickPull = 0.2f;
}  // namespace

float WheelFrictionCurve::Evaluate(float slip) const {
  const float a = std::abs(slip);
  const float es = std::max(extremumSlip, 1e-6f);
  float v;
  if (a <= es) {
    const float t = a / es;
    v = extremumValue * (2 * t - t * t);  // steepest at 0, flat at the extremum
  } else if (a < asymptoteSlip) {
    const float u = (a - es) / (asymptoteSlip - es);
    v = extremumValue + (asymptoteValue - extremumValue) * (3 * u * u - 2 * u * u * u);  // flat at both ends
  } else {
    v = asymptoteValue;
  }
  return slip < 0 ? -v : v;
}

void WheelCollider::OnEnable() { PhysicsWorld::Get().Impl().AddWheel(this); }

void WheelCollider::OnDisable() {
  grounded_ = false;
  hadCompression_ = false;
  treadLong_ = treadLat_ = 0;
  if (PhysicsWorld* w = PhysicsWorld::Find()) w->Impl().RemoveWheel(this);
}

float WheelCollider::Rpm() const { return angularVelocity_ * 60.0f / kTwoPi; }

Rigidbody* WheelCollider::AttachedRigidbody() const {
  if (!body_) body_.Reset(GetComponentInParent<Rigidbody>());
  return body_.Get();
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void WheelCollider::GetLocalPose(Vec3& position, Quat& rotation) const {
  const float ext = extension_ < 0 ? std::max(suspensionDistance_, 0.0f) : extension_;
  position = -Math::kUp * ext;
  rotation = Math::AngleAxis(steerAngle_, Math::kUp) * Math::AngleAxis(spinAngle_, Math::kRight);
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  const Transform* t = GetTransform();
  const Quat rot = t->Rotation();
  Vec3 p;
  Quat q;
  GetLocalPose(p, q);
  position = t->Position() + rot * p;
  rotation = rot * q;
}

void WheelCollider::StepSuspensionInternal(float dt) {
  Rigidbody* rb = AttachedRigidbody();
  BodyState* bs = rb ? rb->StateInternal() : nullptr;
  const float d = std::max(suspensionDistance_, 0.0f);
  if (!bs || dt <= 0) {
    grounded_ = false;
    extension_ = d;
    return;
  }
  btRigidBody* body = bs->body.get();
  if (rb->IsKinematic()) return;  // a frozen car keeps its wheels as they were
  if (!body->isActive()) {
    if (motorTorque_ == 0 && brakeTorque_ >= restBrakeTorque_) {  // a resting car keeps its last contact
      if (grounded_) ++bs->groundedWheels;
      return;
    }
    body->activate(true);  // driven, or a brake let go (a car parked on a slope rolls away)
  }
  restBrakeTorque_ = brakeTorque_;
  // In the physics world's frame, from the body's simulated pose.
  WorldImpl& world = PhysicsWorld::Get().Impl();
  const btTransform mount = WheelMount(world, GetTransform(), bs);
  const btVector3 origin = mount.getOrigin();
  const Vec3 up = ToGlm(mount.getBasis() * ToBt(Math::kUp));
  const float r = std::max(radius_, 0.01f);
  WheelRayHit ray;
  grounded_ = WheelRay(world, origin, origin - ToBt(up * (d + r)), bs, ray);
  if (!grounded_) {
    extension_ = d;
    hadCompression_ = false;
    hit_ = WheelHit{};
    treadLong_ = treadLat_ = 0;
    return;
  }
  const float hitDistance = ray.fraction * (d + r);
  extension_ = std::clamp(hitDistance - r, 0.0f, d);
  const float compression = d - extension_;
  const float overshoot = std::max(r - hitDistance, 0.0f);  // pressed past the top of the travel

  // Compression speed from the body's motion over the ground (positive while compressing).
  const Vec3 contact = world.origin.ToWorld(ray.point);
  contactInternal_ = ToGlm(ray.point - body->getCenterOfMassPosition());
  Vec3 groundVelocity(0.0f);
  BodyState* ground = OwnerOf(ray.object);
  if (ground && !ground->rb->IsKinematic())
    groundVelocity = ToGlm(ground->body->getVelocityInLocalPoint(ray.point - ground->body->getCenterOfMassPosition()));
  else if (ground) groundVelocity = ToGlm(ground->body->getLinearVelocity());
  const Vec3 bodyVelocity = ToGlm(body->getVelocityInLocalPoint(ray.point - body->getCenterOfMassPosition()));
  const float compressionSpeed = -glm::dot(bodyVelocity - groundVelocity, up);

  const JointSpring& s = suspensionSpring_;
  float force = s.spring * (compression - std::clamp(s.targetPosition, 0.0f, 1.0f) * d) + s.damper * compressionSpeed;
  if (overshoot > 0) force += kBumpStopFactor * s.spring * overshoot + s.damper * std::max(compressionSpeed, 0.0f);
  force = std::max(force, 0.0f);

  // The ground pushes back along its normal: along the car's own up axis, a car
  // resting nose-down on its springs would push itself forward.
  Vec3 push = ToGlm(ray.normal);
  if (glm::dot(push, up) <= 0) push = up;
  body->applyForce(ToBt(push * force), ray.point - body->getCenterOfMassPosition());
  if (ground && !ground->rb->IsKinematic()) {
    ground->body->applyForce(ToBt(-push * force), ray.point - ground->body->getCenterOfMassPosition());
    ground->body->activate(true);
  }
  hit_.point = contact;
  hit_.normal = ToGlm(ray.normal);
  hit_.force = force;
  hit_.collider = ray.collider ? ray.collider->collider : nullptr;
  lastCompression_ = compression;
  hadCompression_ = true;
  ++bs->groundedWheels;
}

void WheelCollider::StepTyresInternal(float dt) {
  Rigidbody* rb = AttachedRigidbody();
  BodyState* bs = rb ? rb->StateInternal() : nullptr;
  if (!bs || dt <= 0) return;
  btRigidBody* body = bs->body.get();
  if (rb->IsKinematic()) return;
  const float r = std::max(radius_, 0.01f);
  const float inertia = std::max(0.5f * mass_ * r * r, 1e-3f);

  if (!body->isActive() && motorTorque_ == 0) return;

  // Wheel spin from the motor, slowed by its own damping (implicit, so any rate is stable).
  float omega =
      (angularVelocity_ + motorTorque_ * dt / inertia) / (1 + std::max(wheelDampingRate_, 0.0f) * dt / inertia);
  // The brake takes spin away, at most down to standing still.
  const float brakeDelta = brakeTorque_ * dt / inertia;
  const bool locked = brakeDelta > 0 && std::abs(omega) <= brakeDelta;
  const float brakeLeft = locked ? brakeDelta - std::abs(omega) : 0.0f;  // spin the brake can still hold back
  omega = locked ? 0.0f : omega - std::copysign(brakeDelta, omega);

  if (grounded_ && hit_.force > 0) {
    const btTransform mount = WheelMount(PhysicsWorld::Get().Impl(), GetTransform(), bs);
    const Quat rot = glm::normalize(ToGlm(mount.getRotation()));
    const Vec3 up = rot * Math::kUp;
    const Vec3 n = hit_.normal;
    Vec3 fwd = rot * (Math::AngleAxis(steerAngle_, Math::kUp) * Math::kForward);
    fwd = fwd - n * glm::dot(fwd, n);
    if (glm::dot(fwd, fwd) < 1e-8f) fwd = rot * Math::kForward;
    fwd = glm::normalize(fwd);
    const Vec3 right = glm::normalize(glm::cross(n, fwd));

    const btVector3 contact = body->getCenterOfMassPosition() + ToBt(contactInternal_);
    const btVector3 hub = mount.getOrigin() - ToBt(up * extension_);
    Vec3 groundVelocity(0.0f);
    BodyState* ground = nullptr;
    if (Collider* c = hit_.collider.Get())
      if (c->StateInternal()) ground = c->StateInternal()->body;
    if (ground)
      groundVelocity = ToGlm(ground->body->getVelocityInLocalPoint(contact - ground->body->getCenterOfMassPosition()));
    // Slip is measured where the tyre force acts, so the force never feeds the body's roll.
    const Vec3 v = ToGlm(body->getVelocityInLocalPoint(hub - body->getCenterOfMassPosition())) - groundVelocity;
    const float vLong = glm::dot(v, fwd);
    const float vLat = glm::dot(v, right);
    const float load = hit_.force;
    const float share = static_cast<float>(std::max(bs->groundedWheels, 1));
    const float rolling = std::max(std::abs(vLong), kMinRollingSpeed);

    // Forward: slip between the tread and the ground.
    const float slipSpeed = omega * r - vLong;
    const float sLong = slipSpeed / rolling;
    float fx = forwardFriction_.Evaluate(sLong) * forwardFriction_.stiffness * load;
    const float invLong = body->computeImpulseDenominator(hub, ToBt(fwd)) * share;
    const float invLongWheel = (locked ? 0.0f : r * r / inertia) + invLong;  // a held wheel only moves the car
    // Never more than would end the slip this step.
    const float fxStop = kSlipRelax * std::abs(slipSpeed) / (dt * invLongWheel);
    fx = std::clamp(fx, -fxStop, fxStop);

    // Sideways: slip angle as the sideways speed over the rolling speed.
    const float sLat = vLat / rolling;
    float fy = -sidewaysFriction_.Evaluate(sLat) * sidewaysFriction_.stiffness * load;
    const float invLat = body->computeImpulseDenominator(hub, ToBt(right)) * share;
    const float fyStop = kSlipRelax * std::abs(vLat) / (dt * invLat);
    fy = std::clamp(fy, -fyStop, fyStop);

    // Near standstill the tread sticks, up to the peak grip of each curve:
    // sideways always, forward only on a held wheel (a free one rolls along).
    const float fxPeak = load * forwardFriction_.extremumValue * forwardFriction_.stiffness;
    const float fyPeak = load * sidewaysFriction_.extremumValue * sidewaysFriction_.stiffness;
    const float stick = std::clamp(1 - std::sqrt(vLong * vLong + vLat * vLat) / kStickSpeed, 0.0f, 1.0f);
    if (stick > 0) {
      treadLong_ = locked ? treadLong_ + slipSpeed * dt : 0.0f;
      treadLat_ += vLat * dt;
      const float fxHold = fx + stick * kStickPull * treadLong_ / (dt * dt * invLongWheel);
      const float fyHold = fy - stick * kStickPull * treadLat_ / (dt * dt * invLat);
      // Past the grip the tread slips and lets go of part of its deflection.
      if (std::abs(fxHold) > fxPeak) treadLong_ *= 0.5f;
      if (std::abs(fyHold) > fyPeak) treadLat_ *= 0.5f;
      fx = std::clamp(fxHold, -fxPeak, fxPeak);
      fy = std::clamp(fyHold, -fyPeak, fyPeak);
    } else {
      treadLong_ = treadLat_ = 0;
    }

    // Both directions share one grip budget, so a spinning or locked wheel slides sideways.
    if (fxPeak > 0 && fyPeak > 0) {
      const float e = (fx / fxPeak) * (fx / fxPeak) + (fy / fyPeak) * (fy / fyPeak);
      if (e > 1) {
        const float k = 1 / std::sqrt(e);
        fx *= k;
        fy *= k;
      }
    }
    float spin = -fx * r * dt / inertia;  // the ground turns the wheel; a held brake takes that back
    spin = std::abs(spin) <= brakeLeft ? 0.0f : spin - std::copysign(brakeLeft, spin);
    omega += spin;

    // Rolling resistance slows the car, at most to a stop; it does not turn the wheel.
    const float roll = std::min(kRollingResistance * load, std::abs(vLong) / (dt * invLong));
    const float fRoll = vLong > 0 ? -roll : roll;

    // Tyre forces act at the hub, which keeps a light car on its wheels in hard turns.
    const Vec3 f = fwd * (fx + fRoll) + right * fy;
    body->applyForce(ToBt(f), hub - body->getCenterOfMassPosition());
    if (ground && !ground->rb->IsKinematic()) {
      ground->body->applyForce(ToBt(-f), contact - ground->body->getCenterOfMassPosition());
      ground->body->activate(true);
    }
    hit_.forwardDir = fwd;
    hit_.sidewaysDir = right;
    hit_.forwardSlip = sLong;
    hit_.sidewaysSlip = sLat;
  }
  angularVelocity_ = omega;
  spinAngle_ = Math::Repeat(spinAngle_ + omega * dt * Math::kRad2Deg, 360.0f);
}

}  // namespace Engine
