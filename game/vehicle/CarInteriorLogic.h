#pragma once
// The dashboard backlight and the cabin lights: each use of the ignition sets
// them flickering for a moment, then they settle lit while the engine runs and
// dark otherwise.

#include <random>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Engine.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

namespace Rustwind {

class CarConditionsV2;
class CarControllerV2;
class CarStartInteraction;

class CarInteriorLogic : public Engine::Component {
  RW_COMPONENT(CarInteriorLogic)
 public:
  // Sets the backlit materials and the cabin lights to a level (0 dark .. 1 lit).
  void UpdateColor(float level);
  float DebugValue() const { return _debugValue; }
  bool IsAnimating() const { return _animation.IsRunning(); }

  static void Reflect(Engine::FieldList<CarInteriorLogic>& f) {
    f.Add("_controller", &CarInteriorLogic::_controller);
    f.Add("_conditions", &CarInteriorLogic::_conditions);
    f.Add("_startInteractable", &CarInteriorLogic::_startInteractable);
    f.Add("_carRenderer", &CarInteriorLogic::_carRenderer);
    f.Add("_salonBackLightMats", &CarInteriorLogic::_salonBackLightMats);
    f.Add("_signsEmissionColor", &CarInteriorLogic::_signsEmissionColor);
    f.Add("_startTime", &CarInteriorLogic::_startTime);
    f.Add("_flickSpeed", &CarInteriorLogic::_flickSpeed);
    f.Add("_animCurve", &CarInteriorLogic::_animCurve);
    f.Add("_lights", &CarInteriorLogic::_lights);
    f.Add("_intensity", &CarInteriorLogic::_intensity);
    f.Add("_debugValue", &CarInteriorLogic::_debugValue);
  }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnIgnition(bool value);
  Engine::Routine Animate();

  Engine::Ref<CarControllerV2> _controller;
  Engine::Ref<CarConditionsV2> _conditions;
  Engine::Ref<CarStartInteraction> _startInteractable;
  Engine::Ref<Engine::MeshRenderer> _carRenderer;
  std::vector<int32_t> _salonBackLightMats;       ///< material indices of _carRenderer that are backlit
  Engine::Color _signsEmissionColor{1, 1, 1, 1};  ///< may exceed 1 for glow
  float _startTime = 1;                           ///< length of the flicker (s)
  float _flickSpeed = 5;                          ///< how fast the flicker follows its random target (1/s)
  Engine::AnimationCurve _animCurve = Engine::AnimationCurve::Linear();  ///< flicker to final value over 0..1
  std::vector<Engine::Ref<Engine::Light>> _lights;                       ///< cabin lights
  float _intensity = 1;                                                  ///< full intensity, read from the first light
  float _debugValue = 0;                                                 ///< the level last applied

  Engine::RoutineHandle _animation;
  // The flicker is for the eye only: its own numbers leave the game's seeded sequence (loot, enemies) alone.
  std::minstd_rand _flicker{20240611u};
  CarStartInteraction* _subscribed = nullptr;
};

}  // namespace Rustwind
