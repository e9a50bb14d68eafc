#pragma once
// Joints hold the body on their object to a connected body. The anchor sits
// in the object's local space; its place on the connected body and the rest
// rotation between the two are taken from the poses when the joint is
// enabled (or given a new connected body), so limits count from that pose.
// The two joined bodies do not collide with each other unless asked. A joint
// without a body on its object, or without a connected body (or once that
// body is gone), holds nothing. A joint follows whatever its bodies go
// through: compound rebuilds, being taken out and put back, kinematic and
// gravity changes, moves of the origin.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

namespace PhysicsDetail {
struct JointState;
}

class Joint : public Component {
 public:
  enum class Kind { Hinge, ConeTwist };

  ~Joint() override;

  Rigidbody* ConnectedBody() const { return connectedBody_.Get(); }
  void SetConnectedBody(Rigidbody* body);
  Vec3 Anchor() const { return anchor_; }  ///< in the object's local space (m)
  void SetAnchor(const Vec3& anchor);
  bool EnableCollision() const { return enableCollision_; }  ///< the joined bodies collide with each other
  void SetEnableCollision(bool enable);

  // Whether the joint holds its bodies in the simulation now.
  bool IsHolding() const;
  // Distance between the anchor on this body and its place on the connected
  // body (m), from the simulated poses; 0 when not holding.
  float AnchorSeparation() const;
  // Rotation of this body away from its rest pose against the connected body,
  // in the joint's frame (see the joint types for its axes); identity when
  // there is no connected body.
  Quat RelativeRotation() const;

  virtual Kind JointKind() const = 0;
  // The joint's frame in the object's local space: its X, Y, Z axes.
  virtual Quat FrameRotation() const = 0;

  template <class T>
  static void Reflect(FieldList<T>& f) {
    f.Add("connectedBody", &Joint::connectedBody_);
    f.Add("anchor", &Joint::anchor_);
    f.Add("enableCollision", &Joint::enableCollision_);
  }

  PhysicsDetail::JointState* StateInternal() const { return state_; }
  void SetStateInternal(PhysicsDetail::JointState* s) { state_ = s; }
  // Rest pose of this object relative to the connected body's object (m, unscaled frame).
  Vec3 RestPositionInternal() const { return restPosition_; }
  Quat RestRotationInternal() const { return restRotation_; }
  // Settings changed: the constraint is built again before the next step.
  void ChangedInternal();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void CaptureRest();

  Ref<Rigidbody> connectedBody_;
  Vec3 anchor_{0.0f};
  bool enableCollision_ = false;

 private:
  Vec3 restPosition_{0.0f};
  Quat restRotation_{1, 0, 0, 0};
  PhysicsDetail::JointState* state_ = nullptr;
};

// Turns about one axis between two limits. Angles count from the rest pose,
// positive by the right hand about the axis, this body against the connected one.
class HingeJoint final : public Joint {
  RW_COMPONENT(HingeJoint)
 public:
  Vec3 Axis() const { return axis_; }  ///< in the object's local space
  void SetAxis(const Vec3& axis);
  bool UseLimits() const { return useLimits_; }
  void SetUseLimits(bool use);
  float MinAngle() const { return min_; }  ///< (degrees, -180..180)
  float MaxAngle() const { return max_; }  ///< (degrees, -180..180)
  void SetLimits(float minDegrees, float maxDegrees);

  // The angle now (degrees), from the simulated poses.
  float Angle() const;

  Kind JointKind() const override { return Kind::Hinge; }
  // Z is the axis.
  Quat FrameRotation() const override;

  static void Reflect(FieldList<HingeJoint>& f) {
    Joint::Reflect(f);
    f.Add("axis", &HingeJoint::axis_);
    f.Add("useLimits", &HingeJoint::useLimits_);
    f.Add("min", &HingeJoint::min_);
    f.Add("max", &HingeJoint::max_);
  }

 private:
  Vec3 axis_{1, 0, 0};
  bool useLimits_ = true;
  float min_ = -90;
  float max_ = 90;
};

// Swings inside an elliptical cone around the twist axis and twists about it
// between ±twistLimit: a shoulder, a hip, a neck.
class ConeTwistJoint final : public Joint {
  RW_COMPONENT(ConeTwistJoint)
 public:
  Vec3 TwistAxis() const { return twistAxis_; }  ///< in the object's local space, along the limb
  void SetTwistAxis(const Vec3& axis);
  Vec3 SwingAxis() const { return swingAxis_; }  ///< the axis swing1 turns about (made normal to the twist axis)
  void SetSwingAxis(const Vec3& axis);
  float Swing1Limit() const { return swing1_; }  ///< about the swing axis (degrees, 0..180)
  float Swing2Limit() const { return swing2_; }  ///< about the axis normal to both (degrees, 0..180)
  float TwistLimit() const { return twist_; }    ///< either way about the twist axis (degrees, 0..180)
  void SetLimits(float swing1Degrees, float swing2Degrees, float twistDegrees);

  // From the simulated poses (degrees): how far the twist axis has swung
  // away from rest, and the turn about it.
  float SwingAngle() const;
  float TwistAngle() const;
  // The swing limit toward the present swing (degrees): the cone is an ellipse.
  float SwingLimitNow() const;

  Kind JointKind() const override { return Kind::ConeTwist; }
  // X is the twist axis, Z the swing axis.
  Quat FrameRotation() const override;

  static void Reflect(FieldList<ConeTwistJoint>& f) {
    Joint::Reflect(f);
    f.Add("twistAxis", &ConeTwistJoint::twistAxis_);
    f.Add("swingAxis", &ConeTwistJoint::swingAxis_);
    f.Add("swing1Limit", &ConeTwistJoint::swing1_);
    f.Add("swing2Limit", &ConeTwistJoint::swing2_);
    f.Add("twistLimit", &ConeTwistJoint::twist_);
  }

 private:
  Vec3 twistAxis_{0, -1, 0};
  Vec3 swingAxis_{1, 0, 0};
  float swing1_ = 45;
  float swing2_ = 45;
  float twist_ = 20;
};

}  // namespace Engine
