#pragma once
// A ray-cast wheel acting on the nearest Rigidbody above it. Each physics step
// it casts down its suspension (ignoring its own car), pushes the car up with
// spring and damper, and turns wheel slip into tyre forces through the two
// friction curves, scaled by the load on the wheel, less rolling resistance;
// near standstill the tread sticks, so a held wheel holds its car. A disabled
// wheel exerts nothing. The wheel hub hangs at the object's position minus its
// suspension travel along the object's down axis.

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/PhysicsTypes.h"

namespace Engine {

struct JointSpring {
  float spring = 35000;         ///< stiffness (N/m)
  float damper = 4500;          ///< damping (N·s/m)
  float targetPosition = 0.5f;  ///< spring neutral point along the travel: 0 fully extended, 1 fully compressed
  static void Reflect(FieldList<JointSpring>& f) {
    f.Add("spring", &JointSpring::spring);
    f.Add("damper", &JointSpring::damper);
    f.Add("targetPosition", &JointSpring::targetPosition);
  }
};

// Tyre force per unit of load against slip: rises from (0, 0) to the extremum
// (flat there), falls to the asymptote (flat there) and stays flat beyond;
// everything is scaled by stiffness.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;
  // Curve value at a slip (odd in the slip), stiffness not applied.
  float Evaluate(float slip) const;
  static void Reflect(FieldList<WheelFrictionCurve>& f) {
    f.Add("extremumSlip", &WheelFrictionCurve::extremumSlip);
    f.Add("extremumValue", &WheelFrictionCurve::extremumValue);
    f.Add("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip);
    f.Add("asymptoteValue", &WheelFrictionCurve::asymptoteValue);
    f.Add("stiffness", &WheelFrictionCurve::stiffness);
  }
};

struct WheelHit {
  Vec3 point{0.0f};        ///< contact on the ground
  Vec3 normal{0.0f};       ///< ground normal
  Vec3 forwardDir{0.0f};   ///< rolling direction on the ground
  Vec3 sidewaysDir{0.0f};  ///< right of the rolling direction
  float force = 0;         ///< suspension force, the wheel's load (N)
  float forwardSlip = 0;   ///< (wheel speed - ground speed) / ground speed
  float sidewaysSlip = 0;  ///< sideways speed / rolling speed
  Ref<Collider> collider;
};

class Rigidbody;

class WheelCollider final : public Component {
  RW_COMPONENT(WheelCollider)
 public:
  float MotorTorque() const { return motorTorque_; }  ///< (N·m), positive drives forward
  void SetMotorTorque(float t) { motorTorque_ = t; }
  float BrakeTorque() const { return brakeTorque_; }  ///< (N·m), at least 0
  void SetBrakeTorque(float t) { brakeTorque_ = t < 0 ? 0 : t; }
  float SteerAngle() const { return steerAngle_; }  ///< degrees about the wheel's up axis, positive to the right
  void SetSteerAngle(float a) { steerAngle_ = a; }
  float Rpm() const;  ///< rotation speed (turns per minute), positive rolling forward

  float Mass() const { return mass_; }  ///< (kg), sets the wheel's rotational inertia
  void SetMass(float m) { mass_ = m; }
  float Radius() const { return radius_; }  ///< (m)
  void SetRadius(float r) { radius_ = r; }
  float WheelDampingRate() const { return wheelDampingRate_; }  ///< torque per rad/s that slows the wheel (N·m·s)
  void SetWheelDampingRate(float r) { wheelDampingRate_ = r; }
  float SuspensionDistance() const { return suspensionDistance_; }  ///< travel (m)
  void SetSuspensionDistance(float d) { suspensionDistance_ = d; }
  JointSpring SuspensionSpring() const { return suspensionSpring_; }
  void SetSuspensionSpring(const JointSpring& s) { suspensionSpring_ = s; }
  WheelFrictionCurve ForwardFriction() const { return forwardFriction_; }
  void SetForwardFriction(const WheelFrictionCurve& c) { forwardFriction_ = c; }
  WheelFrictionCurve SidewaysFriction() const { return sidewaysFriction_; }
  void SetSidewaysFriction(const WheelFrictionCurve& c) { sidewaysFriction_ = c; }

  bool IsGrounded() const { return grounded_; }
  // False when the wheel is in the air.
  bool GetGroundHit(WheelHit& hit) const;
  // World pose of the wheel model: hub position and rotation with steer and spin.
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  // The wheel's pose in its own transform's space: the suspension's travel
  // down, the steering and the spin. Composed with the transform's local
  // values it places a wheel model exactly however far from the origin.
  void GetLocalPose(Vec3& position, Quat& rotation) const;
  // The body this wheel drives, or null.
  Rigidbody* AttachedRigidbody() const;
  // Suspension travel in use: 0 fully compressed … suspensionDistance fully extended (m).
  float Extension() const { return extension_; }

  static void Reflect(FieldList<WheelCollider>& f) {
    f.Add("mass", &WheelCollider::mass_);
    f.Add("radius", &WheelCollider::radius_);
    f.Add("wheelDampingRate", &WheelCollider::wheelDampingRate_);
    f.Add("suspensionDistance", &WheelCollider::suspensionDistance_);
    f.Add("suspensionSpring", &WheelCollider::suspensionSpring_);
    f.Add("forwardFriction", &WheelCollider::forwardFriction_);
    f.Add("sidewaysFriction", &WheelCollider::sidewaysFriction_);
  }

  // Called by the physics world each step: suspension first for every wheel, then the tyres.
  void StepSuspensionInternal(float dt);
  void StepTyresInternal(float dt);
  int& GroundedCountInternal() { return scratchGrounded_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override { body_.Reset(); }

 private:
  float motorTorque_ = 0;
  float brakeTorque_ = 0;
  float steerAngle_ = 0;
  float mass_ = 20;
  float radius_ = 0.5f;
  float wheelDampingRate_ = 0.25f;
  float suspensionDistance_ = 0.3f;
  JointSpring suspensionSpring_;
  WheelFrictionCurve forwardFriction_;
  WheelFrictionCurve sidewaysFriction_{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

  mutable Ref<Rigidbody> body_;
  float angularVelocity_ = 0;  ///< (rad/s)
  float spinAngle_ = 0;        ///< degrees
  float extension_ = -1;       ///< -1 until the first step
  float lastCompression_ = 0;
  float treadLong_ = 0;  ///< tread deflection while it sticks near standstill (m)
  float treadLat_ = 0;
  float restBrakeTorque_ = 0;  ///< brake torque of the last awake step
  bool grounded_ = false;
  bool hadCompression_ = false;
  int scratchGrounded_ = 0;
  WheelHit hit_;
  Vec3 contactInternal_{0.0f};  ///< hit_.point from the body's centre of mass at full precision (m)
};

}  // namespace Engine
