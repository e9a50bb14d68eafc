#pragma once
// The state sheet of one car: which functional parts are installed and which
// part provides each, the fuel, the parking brake and whether the engine runs.
// Burns fuel while the engine runs and stops it when the engine part is gone
// or the tank is dry. Every change is announced through OnChanged.

#include <map>
#include <vector>

#include "engine/core/Engine.h"
#include "game/vehicle/CarCondition.h"

namespace Rustwind {

class CarControllerV2;

class CarConditionsV2 : public Engine::Component {
  RW_COMPONENT(CarConditionsV2)
 public:
  static constexpr float kMaxFuel = 60;
  static constexpr float kMinRunFuel = 0.1f;  ///< at or below it the engine stops and cannot start
  static constexpr float kFastSpeed = 5;      ///< m/s; above it the moving burn rate applies

  Engine::Event<bool> OnStartedChanged;
  Engine::Event<CarConditionsV2*> OnChanged;

  float Fuel = 0;  ///< the tank; clamped to 0..60 only by the burn step

  bool HasCondition(CarCondition condition) const;
  // Installs a condition provided by a part; a held condition stays as it is.
  void SetCondition(CarCondition condition, Engine::Component* part = nullptr);
  // Removes a held condition, whatever part provided it.
  void ResetCondition(CarCondition condition, Engine::Component* part = nullptr);
  // The part that provides a held condition; null when none.
  Engine::Component* TryGetPart(CarCondition condition) const;
  bool CanStart() const;

  bool IsBrake() const { return _isBrake; }
  void SetIsBrake(bool value);
  bool IsStarted() const { return _isStarted; }
  void SetIsStarted(bool value);

  // Wheel-count bookkeeping after a part was installed.
  void UpdateState();

  const std::vector<CarCondition>& Conditions() const { return _conditions; }
  CarControllerV2* Controller() const { return _controller.Get(); }
  void SetFuelRates(float idle, float moving) {
    _idleFuelReduce = idle;
    _moveFuelReduce = moving;
  }

  static void Reflect(Engine::FieldList<CarConditionsV2>& f);

 protected:
  void Awake() override;
  void Update() override;

 private:
  std::vector<CarCondition> _conditions;  // held conditions in the order set; content may preinstall some
  bool _isBrake = false;
  float _idleFuelReduce = 0.5f;  ///< per second while running slowly
  float _moveFuelReduce = 2;     ///< per second while running faster than kFastSpeed
  Engine::Ref<CarControllerV2> _controller;
  std::map<CarCondition, Engine::Ref<Engine::Component>> _parts;
  bool _isStarted = false;
  int32_t _prevWheelCount = 0;
};

}  // namespace Rustwind
