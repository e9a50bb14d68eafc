#include "game/vehicle/CarControllerV2.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "game/input/PlayerInput.h"
#include "game/persistence/PoseText.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarManager.h"
#include "game/vehicle/CarPartsState.h"

namespace Rustwind {

using namespace Engine;
using YG::UsableRotation;

namespace {

// A random (version 4) GUID in the 8-4-4-4-12 lower-case form.
std::string NewGuid() {
  static std::mt19937_64 rng{[] {
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd();
  }()};
  uint64_t hi = rng(), lo = rng();
  hi = (hi & 0xffffffffffff0fffull) | 0x0000000000004000ull;  // version 4
  lo = (lo & 0x3fffffffffffffffull) | 0x8000000000000000ull;  // RFC variant
  char buf[37];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xffff), static_cast<unsigned>(hi & 0xffff),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xffffffffffffull));
  return buf;
}

// Below this speed (m/s) at the first wheel's tread and along the car, the car stands still.
constexpr float kStandingSpeed = 0.15f;
// Reverse torque fades out over this much speed (km/h) below the reverse limit.
constexpr float kReverseFadeKmh = 5.0f;

WheelCollider* WheelAt(const std::vector<Ref<WheelCollider>>& list, size_t i) {
  return i < list.size() ? list[i].Get() : nullptr;
}

// A fresh save holds an all-zero rotation; treat it as no rotation.
struct Pose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
};

// The pose of a transform in the space of one of its ancestors (or of the
// ancestor itself), composed from local values only; false when the ancestor
// is not above it. Rotations ignore scale, as the car's content has none.
bool PoseInAncestor(const Transform* t, const Transform* ancestor, Pose& out) {
  out = Pose{};
  for (; t && t != ancestor; t = t->Parent()) {
    out.position = t->LocalPosition() + t->LocalRotation() * (t->LocalScale() * out.position);
    out.rotation = t->LocalRotation() * out.rotation;
  }
  return t == ancestor;
}


}  // namespace

CarControllerV2::CarControllerV2() : _uniqueId(NewGuid()) {}

void CarControllerV2::Awake() {
  if (_generateUniqueId) _uniqueId = NewGuid();
  _body = GetComponentInChildren<Rigidbody>();
  if (!_conditions) _conditions = GetComponent<CarConditionsV2>();
  _parts = GetGameObject()->GetComponentInChildren<CarPartsState>(true);
  if (CarConditionsV2* conditions = _conditions.Get()) {
    conditions->OnChanged.Add(this, &CarControllerV2::UpdateConditions);
    _subscribedConditions = conditions;
  }
  ApplyCenterOfMass();
  ValidateCar();
  if (CarManager* manager = CarManager::Instance()) manager->Register(this);
}

void CarControllerV2::OnDestroy() {
  if (CarConditionsV2* conditions = _subscribedConditions.Get())
    conditions->OnChanged.Remove(this, &CarControllerV2::UpdateConditions);
  if (CarManager* manager = CarManager::Instance()) manager->Unregister(this);
}

void CarControllerV2::UpdateConditions(CarConditionsV2*) { ValidateCar(); }

void CarControllerV2::ApplyCenterOfMass() {
  Rigidbody* body = _body.Get();
  Transform* com = _mainSettings.CenterOfMass.Get();
  if (body && com) body->SetCenterOfMass(com->LocalPosition());
}

void CarControllerV2::ValidateCar() {
  CarConditionsV2* c = _conditions.Get();
  auto has = [c](CarCondition k) { return c && c->HasCondition(k); };
  const bool left = has(CarCondition::WheelFrontLeft) && has(CarCondition::WheelBackLeft);
  const bool right = has(CarCondition::WheelFrontRight) && has(CarCondition::WheelBackRight);
  _wheelCountPlaced = 0;
  for (CarCondition k : {CarCondition::WheelFrontLeft, CarCondition::WheelBackRight, CarCondition::WheelBackLeft,
                         CarCondition::WheelFrontRight})
    if (has(k)) ++_wheelCountPlaced;

  const auto& front = _wheelReferences.FrontWheels;
  const auto& rear = _wheelReferences.RearWheels;
  if (_setCustomWheelSettings) {
    UpdateWheelSetting(WheelAt(front, 0), _wheelReferences.FrontWheelSettings);
    UpdateWheelSetting(WheelAt(front, 1), _wheelReferences.FrontWheelSettings);
    UpdateWheelSetting(WheelAt(rear, 0), _wheelReferences.RearWheelSettings);
    UpdateWheelSetting(WheelAt(rear, 1), _wheelReferences.RearWheelSettings);
  }
  // A side takes part only with both of its wheels installed.
  for (auto* list : {&front, &rear}) {
    if (WheelCollider* w = WheelAt(*list, 0)) w->SetEnabled(left);
    if (WheelCollider* w = WheelAt(*list, 1)) w->SetEnabled(right);
  }
  InitWheels();
}

void CarControllerV2::InitWheels() {
  _allWheels.clear();
  _allWheelsT.clear();
  auto collect = [this](const std::vector<Ref<WheelCollider>>& wheels, const std::vector<Ref<Transform>>& models) {
    for (size_t i = 0; i < wheels.size(); ++i) {
      WheelCollider* w = wheels[i].Get();
      if (!w || !w->Enabled()) continue;
      _allWheels.emplace_back(w);
      _allWheelsT.push_back(i < models.size() ? models[i] : Ref<Transform>());
    }
  };
  collect(_wheelReferences.FrontWheels, _wheelReferences.FrontWheelsVisual);
  collect(_wheelReferences.RearWheels, _wheelReferences.RearWheelsVisual);
}

void CarControllerV2::UpdateWheelSetting(WheelCollider* wheel, const WheelColliderSettings& s) {
  if (!wheel) return;
  wheel->SetMass(s.Mass);
  wheel->SetWheelDampingRate(s.WheelDampingRate);
  wheel->SetSuspensionDistance(s.SuspensionDistance);
  wheel->SetSuspensionSpring(JointSpring{s.Spring, s.Damper, s.TargetPosition});
  wheel->SetForwardFriction(
      WheelFrictionCurve{s.FExtremumSlip, s.FExtremumValue, s.FAsymptoteSlip, s.FAsymptoteValue, s.FStiffness});
  wheel->SetSidewaysFriction(
      WheelFrictionCurve{s.SExtremumSlip, s.SExtremumValue, s.SAsymptoteSlip, s.SAsymptoteValue, s.SStiffness});
}

void CarControllerV2::SetDefaultWheelSettings() {
  _wheelReferences.FrontWheelSettings = WheelColliderSettings::DefaultFront();
  _wheelReferences.RearWheelSettings = WheelColliderSettings::DefaultRear();
}

void CarControllerV2::HandleInput(const InputState& inputState) {
  _inputHandbrake = inputState.Handbrake;
  _moveInput = inputState.Move;
  _inputBrake = false;
  if (WheelCollider* first = WheelAt(_allWheels, 0)) {
    // Throttle against the way the car rolls acts as the service brake.
    const float s1 = inputState.Move.y >= 0 ? 1.0f : -1.0f;
    const float s2 = RollingDirection(*first);
    if (s2 != 0 && s1 != s2) _inputBrake = true;
  }
}

float CarControllerV2::ForwardSpeed() const {
  Rigidbody* body = _body.Get();
  return body ? glm::dot(body->Velocity(), GetTransform()->Forward()) : 0.0f;
}

// The way the first wheel turns; while a brake holds it still, the way the car
// itself moves; 0 for a car standing still, which goes wherever it is asked
// (a held wheel stands at exactly 0 rpm, and counting that as forward kept
// reverse braked for good).
float CarControllerV2::RollingDirection(const WheelCollider& wheel) const {
  const float tread = wheel.Rpm() * 2 * Math::kPi / 60 * wheel.Radius();
  if (std::fabs(tread) >= kStandingSpeed) return tread > 0 ? 1.0f : -1.0f;
  const float speed = ForwardSpeed();
  if (std::fabs(speed) >= kStandingSpeed) return speed > 0 ? 1.0f : -1.0f;
  return 0.0f;
}

float CarControllerV2::GetSpeedKmH() const {
  Rigidbody* body = _body.Get();
  return body ? glm::length(body->Velocity()) * 3.6f : 0.0f;
}

float CarControllerV2::GetRelativeEngineValue() const {
  if (_mainSettings.BaseTorque == 0) return 0;
  return Math::Clamp01(_currentEnginePower / _mainSettings.BaseTorque);
}

const std::vector<Ref<WheelCollider>>& CarControllerV2::GetWheels(WheelType type) const {
  switch (type) {
    case WheelType::Front: return _wheelReferences.FrontWheels;
    case WheelType::Rear: return _wheelReferences.RearWheels;
    case WheelType::Full: return _allWheels;
  }
  throw std::out_of_range("WheelType " + std::to_string(static_cast<int32_t>(type)) + " is not a wheel set");
}

std::vector<Collider*> CarControllerV2::GetColliders() {
  std::vector<Collider*> out;
  for (Collider* c : GetGameObject()->GetComponentsInChildren<Collider>())
    if (!c->IsTrigger()) out.push_back(c);
  if (Rigidbody* own = GetComponent<Rigidbody>())
    if (Transform* com = _mainSettings.CenterOfMass.Get()) own->SetCenterOfMass(com->LocalPosition());
  return out;
}

bool CarControllerV2::PlayerSeated() const {
  PlayerInput* input = PlayerInput::Instance();
  FPSController* player = input ? input->Player() : nullptr;
  return player && player->IsInCar;
}

void CarControllerV2::Update() {
  // A frozen car (far from the player, its body kinematic) keeps its wheels
  // and models as they were: nothing below could change them.
  if (Rigidbody* body = _body.Get(); body && body->IsKinematic() && !PlayerSeated()) return;
  UpdateGas();
  UpdateBrakes();
  UpdateSteering();
  UpdateWheelModels();
  UpdateSteeringWheel();
}

void CarControllerV2::UpdateGas() {
  float torque = _mainSettings.BaseTorque * _moveInput.y;
  _currentEnginePower = std::fabs(torque);  // the demanded power, shown even when nothing drives
  CarConditionsV2* c = _conditions.Get();
  if (!c || !c->IsStarted() || c->Fuel <= 0.05f || !PlayerSeated()) torque = 0;
  // Reverse gear: the torque fades out toward the reverse speed limit.
  if (torque < 0) {
    const float backwardsKmh = -ForwardSpeed() * 3.6f;
    torque *= Math::Clamp01((_maxReverseSpeedKmh - backwardsKmh) / kReverseFadeKmh);
  }
  for (const auto& w : GetWheels(_torqueType))
    if (WheelCollider* wheel = w.Get()) wheel->SetMotorTorque(torque);
  _currentSpeedKmh = GetSpeedKmH();
}

void CarControllerV2::UpdateBrakes() {
  CarConditionsV2* c = _conditions.Get();
  const bool handbrake = (c && c->IsBrake()) || _inputHandbrake;
  const bool brake = _inputBrake || !PlayerSeated();
  _currentIsBrake = brake;
  _currentIsHandbrake = handbrake;
  for (const auto& w : GetWheels(_brakeType))
    if (WheelCollider* wheel = w.Get()) wheel->SetBrakeTorque(brake ? _mainSettings.BrakeTorque : 0.0f);
  // A wheel in both sets ends with the handbrake's value.
  for (const auto& w : GetWheels(_handBrakeType))
    if (WheelCollider* wheel = w.Get()) wheel->SetBrakeTorque(handbrake ? _mainSettings.HandBrakeTorque : 0.0f);
}

void CarControllerV2::UpdateSteering() {
  const float t = Math::Clamp01(_steerSpeed);
  _currentSteerAngle += (_steeringSettings.MaxAngle * _moveInput.x - _currentSteerAngle) * t;
  for (const auto& w : _wheelReferences.FrontWheels)
    if (WheelCollider* wheel = w.Get()) wheel->SetSteerAngle(_currentSteerAngle);
}

void CarControllerV2::UpdateWheelModels() {
  if (_allWheels.size() != _allWheelsT.size()) {
    InitWheels();
    return;
  }
  // Placed through the car's own space, never through world floats, so the
  // models sit exactly on the car however far down the road it is.
  const Transform* car = GetTransform();
  for (size_t i = 0; i < _allWheels.size(); ++i) {
    WheelCollider* wheel = _allWheels[i].Get();
    Transform* model = _allWheelsT[i].Get();
    if (!wheel || !model) continue;
    Vec3 p;
    Quat q;
    wheel->GetLocalPose(p, q);
    Pose inCar;
    if (!PoseInAncestor(wheel->GetTransform(), car, inCar)) {
      wheel->GetWorldPose(p, q);  // not under the car: world space is all there is
      model->SetPositionAndRotation(p, q);
      continue;
    }
    inCar = {inCar.position + inCar.rotation * p, inCar.rotation * q};
    Pose parent;
    if (!model->Parent() || !PoseInAncestor(model->Parent(), car, parent)) {
      wheel->GetWorldPose(p, q);
      model->SetPositionAndRotation(p, q);
      continue;
    }
    const Quat back = glm::inverse(parent.rotation);  // the model's parent is taken as unscaled
    model->SetLocalPosition(back * (inCar.position - parent.position));
    model->SetLocalRotation(back * inCar.rotation);
  }
}

void CarControllerV2::UpdateSteeringWheel() {
  Transform* wheel = _visualSteeringSettings.SteeringWheel.Get();
  if (!wheel) return;
  Vec3 e = wheel->EulerAngles();
  e.z = _currentSteerAngle * _visualSteeringSettings.VisualMultiplier;
  wheel->SetEulerAngles(e);
}

YG::CarData CarControllerV2::GetData() {
  YG::CarData data;
  Transform* t = GetTransform();
  data.ObjectData.Position = t->Position();
  data.ObjectData.Rotation = t->Rotation();
  if (CarConditionsV2* c = _conditions.Get()) data.Fuel = c->Fuel;
  return data;
}

void CarControllerV2::SetData(const YG::CarData& data) {
  GetTransform()->SetPositionAndRotation(data.ObjectData.Position, UsableRotation(data.ObjectData.Rotation));
  if (CarConditionsV2* c = _conditions.Get()) c->Fuel = data.Fuel;
}

}  // namespace Rustwind
