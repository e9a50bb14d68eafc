#pragma once
// Drives one vehicle on its wheel colliders: throttle, brakes and steering from
// the driver's input record, once per rendered frame; decides from the
// installed wheels which colliders take part; carries the car's identity for
// the registry and the save file.

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/input/InputState.h"
#include "game/persistence/ISaveObject.h"
#include "game/persistence/SavesYG.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarMainSettings.h"
#include "game/vehicle/SteeringSettings.h"
#include "game/vehicle/SteeringVisualSettings.h"
#include "game/vehicle/WheelColliderSettings.h"
#include "game/vehicle/WheelReferences.h"
#include "game/vehicle/WheelType.h"

namespace Rustwind {

class CarPartsState;

class CarControllerV2 : public Engine::Component, public ISaveObject<YG::CarData> {
  RW_COMPONENT(CarControllerV2)
 public:
  CarControllerV2();

  // Steering, throttle and handbrake of the driver; an all-zero record lets go.
  void HandleInput(const InputState& inputState);
  // Re-derives the active wheels from the wheel conditions.
  void ValidateCar();
  float GetSpeedKmH() const;
  // Demanded engine power relative to full throttle, 0..1.
  float GetRelativeEngineValue() const;
  float GetSpeedRelative() const { return GetRelativeEngineValue(); }
  // Front, Rear, or the installed wheels (Full). Throws std::out_of_range for other values.
  const std::vector<Engine::Ref<Engine::WheelCollider>>& GetWheels(WheelType type) const;
  const std::vector<Engine::Ref<Engine::WheelCollider>>& GetSteerWheels() const { return _wheelReferences.FrontWheels; }
  // Every non-trigger collider on active objects of the car; also re-applies the centre of mass.
  std::vector<Engine::Collider*> GetColliders();
  void InitWheels();
  static void UpdateWheelSetting(Engine::WheelCollider* wheel, const WheelColliderSettings& settings);

  YG::CarData GetData() override;
  void SetData(const YG::CarData& data) override;

  // Only right after creation, before registering (restored cars, motorcycles).
  void OverwriteUniqueId(std::string id) { _uniqueId = std::move(id); }
  // Authoring action: the stock tuning on both axles.
  void SetDefaultWheelSettings();

  const std::string& UniqueId() const { return _uniqueId; }
  std::string TemplateId;
  CarConditionsV2* Conditions() const { return _conditions.Get(); }
  CarPartsState* Parts() const { return _parts; }
  Engine::Rigidbody* Body() const { return _body.Get(); }
  const SteeringVisualSettings& SVisualSettings() const { return _visualSteeringSettings; }
  Engine::Transform* CameraTargetPivot() const { return cameraTargetPivot.Get(); }
  int32_t WheelCountPlaced() const { return _wheelCountPlaced; }

  // Runtime values, read for inspection and by the car's presentation.
  Engine::Vec2 MoveInput() const { return _moveInput; }
  bool InputBrake() const { return _inputBrake; }
  bool InputHandbrake() const { return _inputHandbrake; }
  float CurrentEnginePower() const { return _currentEnginePower; }
  float CurrentSteerAngle() const { return _currentSteerAngle; }
  bool CurrentIsBrake() const { return _currentIsBrake; }
  bool CurrentIsHandbrake() const { return _currentIsHandbrake; }
  float CurrentSpeedKmh() const { return _currentSpeedKmh; }
  const std::vector<Engine::Ref<Engine::WheelCollider>>& AllWheels() const { return _allWheels; }
  const std::vector<Engine::Ref<Engine::Transform>>& AllWheelModels() const { return _allWheelsT; }

  // Content and tests set these before the car is created.
  CarMainSettings& MainSettings() { return _mainSettings; }
  WheelReferences& Wheels() { return _wheelReferences; }
  SteeringSettings& Steering() { return _steeringSettings; }
  SteeringVisualSettings& VisualSteering() { return _visualSteeringSettings; }
  void SetGenerateUniqueId(bool generate) { _generateUniqueId = generate; }
  void SetTorqueType(WheelType t) { _torqueType = t; }
  void SetHandBrakeType(WheelType t) { _handBrakeType = t; }
  void SetBrakeType(WheelType t) { _brakeType = t; }
  void SetConditions(CarConditionsV2* c) { _conditions = c; }
  void SetCustomWheelSettings(bool apply) { _setCustomWheelSettings = apply; }
  void SetCameraTargetPivot(Engine::Transform* pivot) { cameraTargetPivot = pivot; }

  static void Reflect(Engine::FieldList<CarControllerV2>& f) {
    using C = CarControllerV2;
    f.Add("_uniqueId", &C::_uniqueId);
    f.Add("TemplateId", &C::TemplateId);
    f.Add("_generateUniqueId", &C::_generateUniqueId);
    f.Add("_mainSettings", &C::_mainSettings);
    f.Add("_wheelReferences", &C::_wheelReferences);
    f.Add("_steeringSettings", &C::_steeringSettings);
    f.Add("_visualSteeringSettings", &C::_visualSteeringSettings);
    f.Add("_torqueType", &C::_torqueType);
    f.Add("_handBrakeType", &C::_handBrakeType);
    f.Add("_brakeType", &C::_brakeType);
    f.Add("_conditions", &C::_conditions);
    f.Add("_setCustomWheelSettings", &C::_setCustomWheelSettings);
    f.Add("cameraTargetPivot", &C::cameraTargetPivot);
    f.Add("_moveInput", &C::_moveInput);
    f.Add("_inputHandbrake", &C::_inputHandbrake);
    f.Add("_inputBrake", &C::_inputBrake);
    f.Add("_currentSpeedKmh", &C::_currentSpeedKmh);
    f.Add("_currentSteerAngle", &C::_currentSteerAngle);
    f.Add("_currentIsHandbrake", &C::_currentIsHandbrake);
    f.Add("_currentIsBrake", &C::_currentIsBrake);
    f.Add("_currentEnginePower", &C::_currentEnginePower);
    f.Add("_steerSpeed", &C::_steerSpeed);
    f.Add("_maxReverseSpeedKmh", &C::_maxReverseSpeedKmh);
    f.Add("_wheelCountPlaced", &C::_wheelCountPlaced);
  }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void UpdateConditions(CarConditionsV2* conditions);
  void ApplyCenterOfMass();
  bool PlayerSeated() const;
  // Speed along the car's forward axis (m/s), negative while reversing.
  float ForwardSpeed() const;
  // +1 rolling forward, -1 backwards, 0 standing still.
  float RollingDirection(const Engine::WheelCollider& wheel) const;
  void UpdateGas();
  void UpdateBrakes();
  void UpdateSteering();
  void UpdateWheelModels();
  void UpdateSteeringWheel();

  std::string _uniqueId;
  bool _generateUniqueId = false;
  CarMainSettings _mainSettings;
  WheelReferences _wheelReferences;
  SteeringSettings _steeringSettings;
  SteeringVisualSettings _visualSteeringSettings;
  WheelType _torqueType = WheelType::Full;
  WheelType _handBrakeType = WheelType::Front;
  WheelType _brakeType = WheelType::Rear;
  Engine::Ref<CarConditionsV2> _conditions;
  bool _setCustomWheelSettings = true;
  Engine::Ref<Engine::Transform> cameraTargetPivot;

  std::vector<Engine::Ref<Engine::WheelCollider>> _allWheels;
  std::vector<Engine::Ref<Engine::Transform>> _allWheelsT;
  CarPartsState* _parts = nullptr;  // found in the car's hierarchy at creation
  Engine::Ref<Engine::Rigidbody> _body;
  Engine::Ref<CarConditionsV2> _subscribedConditions;

  Engine::Vec2 _moveInput{0, 0};
  bool _inputHandbrake = false;
  bool _inputBrake = false;
  float _currentSpeedKmh = 0;
  float _currentSteerAngle = 0;
  bool _currentIsHandbrake = false;
  bool _currentIsBrake = false;
  float _currentEnginePower = 0;
  float _steerSpeed = 5;
  float _maxReverseSpeedKmh = 25;  ///< reverse gear's top speed
  int32_t _wheelCountPlaced = 0;
};

}  // namespace Rustwind
