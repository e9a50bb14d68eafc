#pragma once
// A simulated body. It and every collider on its object or below it (down to
// the next Rigidbody) form one compound. Moving its transform from outside
// teleports it; a kinematic body follows its transform and pushes dynamic ones.

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/PhysicsTypes.h"

namespace Engine {

namespace PhysicsDetail {
struct BodyState;
}

class Rigidbody final : public Component {
  RW_COMPONENT(Rigidbody)
 public:
  ~Rigidbody() override;

  float Mass() const { return mass_; }  ///< (kg)
  void SetMass(float mass);
  float Drag() const { return drag_; }  ///< velocity *= 1 / (1 + drag·dt) each step
  void SetDrag(float drag) { drag_ = drag; }
  float AngularDrag() const { return angularDrag_; }  ///< same rule for the angular velocity
  void SetAngularDrag(float drag) { angularDrag_ = drag; }
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  bool IsKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  RigidbodyInterpolation Interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation mode);
  uint32_t Constraints() const { return constraints_; }
  void SetConstraints(uint32_t constraints);
  bool FreezeRotation() const { return (constraints_ & kFreezeRotation) == kFreezeRotation; }
  void SetFreezeRotation(bool freeze);

  Vec3 Velocity() const;  ///< (m/s)
  void SetVelocity(const Vec3& v);
  Vec3 AngularVelocity() const;  ///< (rad/s)
  void SetAngularVelocity(const Vec3& w);

  // Centre of mass in the object's local space; follows the colliders until set.
  Vec3 CenterOfMass() const;
  void SetCenterOfMass(const Vec3& local);
  void ResetCenterOfMass();
  Vec3 WorldCenterOfMass() const;

  // Pose of the simulation (the transform may show an interpolated pose).
  Vec3 Position() const;
  Quat Rotation() const;
  // Teleport the body (and its transform).
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  // Move during the next step: a kinematic body sweeps there and pushes what it
  // meets; a dynamic one travels there while keeping its own velocity.
  void MovePosition(const Vec3& p);
  void MoveRotation(const Quat& q);

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
  // Velocity of a world point moving with the body (m/s).
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  static void Reflect(FieldList<Rigidbody>& f) {
    f.Add("mass", &Rigidbody::mass_);
    f.Add("drag", &Rigidbody::drag_);
    f.Add("angularDrag", &Rigidbody::angularDrag_);
    f.Add("useGravity", &Rigidbody::useGravity_);
    f.Add("isKinematic", &Rigidbody::isKinematic_);
    f.Add("interpolation", &Rigidbody::interpolation_);
    f.Add("constraints", &Rigidbody::constraints_);
  }

  PhysicsDetail::BodyState* StateInternal() const { return state_; }
  void SetStateInternal(PhysicsDetail::BodyState* s) { state_ = s; }
  bool HasCustomCenterOfMassInternal() const { return customCom_; }
  Vec3 CustomCenterOfMassInternal() const { return com_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  uint32_t constraints_ = kConstraintsNone;
  bool customCom_ = false;
  Vec3 com_{0.0f};
  PhysicsDetail::BodyState* state_ = nullptr;
};

}  // namespace Engine
