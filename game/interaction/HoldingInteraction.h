#pragma once
// Carries at most one rigid body in front of the player's camera. The body
// stays physical: each physics step it is moved toward the hold point with
// critically damped smoothing, so it lags, swings and collides; on release it
// is thrown with the velocity the hold point had.

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/core/SceneSingleton.h"

namespace Rustwind {

class FPSController;

struct HoldSettings {
  float SmoothDamp = 0;       ///< smoothing time of the carry (s)
  Engine::Vec3 Offset{0.0f};  ///< hold point in camera space: x right, y up, z forward
};

// Per-item carry settings used by the item handler.
struct ItemHoldingSettings {
  float HoldSmoothDamp = 0.2f;
  Engine::Vec3 HoldOffset{0, 0, 3};
  static void Reflect(Engine::FieldList<ItemHoldingSettings>& f) {
    f.Add("HoldSmoothDamp", &ItemHoldingSettings::HoldSmoothDamp);
    f.Add("HoldOffset", &ItemHoldingSettings::HoldOffset);
  }
};

class HoldingInteraction : public SceneSingleton<HoldingInteraction> {
  RW_COMPONENT(HoldingInteraction)
 public:
  bool IsHolding() const { return _isHolding; }
  Engine::Rigidbody* HoldBody() const { return _holdBody.Get(); }
  // Starts carrying body; the smoothing state carries over from the last carry.
  void SetHold(Engine::Rigidbody* body);
  // Lets go and throws the body along the hold point's last motion.
  void ResetHold();
  void UpdateHold(const HoldSettings& holdSettings) { _currentHoldSettings = holdSettings; }
  const HoldSettings& CurrentHoldSettings() const { return _currentHoldSettings; }
  // The carried body is turned to rot every step until the carry ends.
  void UpdateRotation(const Engine::Quat& rot) {
    _rotation = rot;
    _invokeRotate = true;
  }
  Engine::Vec3 HoldingDelta() const { return _holdingDelta; }
  bool IsRotating() const { return _invokeRotate; }
  // The camera the hold point follows (tests and tools may set it).
  void SetController(FPSController* controller);

  static constexpr float kHoldDrag = 100.0f;

  static void Reflect(Engine::FieldList<HoldingInteraction>& f) {
    f.Add("_maxSpeed", &HoldingInteraction::_maxSpeed);
    f.Add("_dropForceMultiplier", &HoldingInteraction::_dropForceMultiplier);
    f.Add("_dropMaxForce", &HoldingInteraction::_dropMaxForce);
  }

 protected:
  void Awake() override;
  void FixedUpdate() override;

 private:
  Engine::Transform* CameraTransform() const;

  Engine::Ref<Engine::Rigidbody> _holdBody;
  Engine::Vec3 _holdTargetPosition{0.0f};
  Engine::Vec3 _holdVelocity{0.0f};
  bool _isHolding = false;
  Engine::Ref<Engine::Camera> _camera;
  Engine::Ref<FPSController> _controller;
  Engine::Vec3 _lastTargetPosition{0.0f};
  Engine::Vec3 _holdingDelta{0.0f};
  float _maxSpeed = 30;
  float _dropForceMultiplier = 2;
  float _dropMaxForce = 10;
  HoldSettings _currentHoldSettings;
  Engine::Quat _rotation{0, 0, 0, 0};
  bool _invokeRotate = false;
};

}  // namespace Rustwind
