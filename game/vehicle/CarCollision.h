#pragma once
// Turns hard impacts of a car into damage: a violent enough collision may stall
// the engine and break installed parts off. Damage follows the difference
// between the car's speed and the speed of what it hit, and each part's own
// threshold and chance. After an impact further collisions are ignored for a
// short dead time, so one crash counts once.

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"

namespace Rustwind {

class CarControllerV2;
class CarConditionsV2;
class CarPartsState;

class CarCollision : public Engine::Component, public Engine::IContactListener {
  RW_COMPONENT(CarCollision)
 public:
  float CollisionResetDelay = 0.5f;  ///< (s) dead time after an impact

  // For inspection, in km/h: the car's speed in the last frame, the other side's
  // speed and their difference at the last impact.
  float Velocity = 0;
  float OtherVelocity = 0;
  float LastDifference = 0;

  bool IsCollisionApplied() const { return _isCollisionApplied; }
  float CollisionResetTimer() const { return _collisionResetTimer; }
  CarConditionsV2* Conditions() const { return _condition.Get(); }
  CarPartsState* PartsState() const { return _partsState.Get(); }

  // Tuning, for tests and tools.
  void SetMinDamageVelocityDiff(float kmh) { _minDamageVelocityDiff = kmh; }
  void SetDestructMultiplier(float m) { _destructMultiplier = m; }
  void SetEngineOff(float kmh, float chance) {
    _engineOffVelocityKmh = kmh;
    _engineOffChance = chance;
  }
  float DestructMultiplier() const { return _destructMultiplier; }
  float EngineOffVelocityKmh() const { return _engineOffVelocityKmh; }
  float EngineOffChance() const { return _engineOffChance; }
  float MinDamageVelocityDiff() const { return _minDamageVelocityDiff; }

  // Judges one impact against something moving at otherSpeedKmh (0 for static
  // things); isLoosePart: what was hit is a car part lying about.
  void ApplyImpact(float otherSpeedKmh, bool isLoosePart);

  // IContactListener
  void OnCollisionEnter(const Engine::Collision& collision) override;

  static void Reflect(Engine::FieldList<CarCollision>& f);

 protected:
  void Awake() override;
  void Update() override;

 private:
  Engine::Rigidbody* Body() const;

  Engine::Ref<CarControllerV2> _controller;
  Engine::Ref<CarConditionsV2> _condition;
  Engine::Ref<CarPartsState> _partsState;
  float _minDamageVelocityDiff = 10;  ///< (km/h) smaller speed differences do nothing
  float _destructMultiplier = 0.5f;   ///< scales every part's break chance (0.01..1)
  float _engineOffVelocityKmh = 40;   ///< (km/h) above this difference the engine may stall
  float _engineOffChance = 0.2f;      ///< 0..1
  float _collisionResetTimer = 0;     ///< (s) since the last impact
  bool _isCollisionApplied = false;   ///< inside the dead time
  Engine::Vec3 _frameVelocity{0.0f};  ///< (m/s) the body's velocity as Velocity was measured
};

}  // namespace Rustwind
