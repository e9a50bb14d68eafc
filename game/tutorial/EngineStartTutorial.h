#pragma once
// The ignition's hint: it glows while the car has its engine and fuel to
// start and the engine is not running yet.

#include "engine/core/Engine.h"
#include "engine/render/Outline.h"
#include "game/vehicle/CarControllerV2.h"

class EngineStartTutorial : public Engine::Component {
  RW_COMPONENT(EngineStartTutorial)
 public:
  // Whether a car in this state should show the hint.
  static bool ShouldGlow(bool hasEngine, float fuel, bool started) { return hasEngine && fuel > 0.1f && !started; }

  void SetTarget(Rustwind::CarControllerV2* car) { _target = car; }

  static void Reflect(Engine::FieldList<EngineStartTutorial>& f) { f.Add("_target", &EngineStartTutorial::_target); }

 protected:
  void Start() override;
  void Update() override;

 private:
  Engine::Ref<Rustwind::CarControllerV2> _target;
  Engine::Ref<Engine::Outline> _outline;
};
