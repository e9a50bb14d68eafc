/*
 * Runs the ignition flicker as a routine and pushes its level into emissive materials and cabin
 * lights. Awake resolves the references, subscribes to the ignition and starts dark; each ignition
 * event restarts Animate, which feeds UpdateColor once a frame until it settles.
 */
#include "game/vehicle/CarInteriorLogic.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarStartInteraction.h"

namespace Rustwind {

using namespace Engine;

void CarInteriorLogic::Awake() {
  if (!_controller) _controller = GetComponentInParent<CarControllerV2>(true);
  if (!_conditions) _conditions = GetComponentInParent<CarConditionsV2>(true);
  if (!_conditions)
    if (CarControllerV2* car = _controller.Get()) _conditions = car->Conditions();
  if (!_startInteractable)
    if (CarControllerV2* car = _controller.Get())
      _startInteractable = car->GetGameObject()->GetComponentInChildren<CarStartInteraction>(true);
  if (CarStartInteraction* ignition = _startInteractable.Get()) {
    ignition->OnInteract.Add(this, &CarInteriorLogic::OnIgnition);
    _subscribed = ignition;
  }
  // The full intensity must be read before the dark level below is applied, as that overwrites the
  // light's own value.
  if (!_lights.empty())
    if (Light* first = _lights.front().Get()) _intensity = first->Intensity();
  UpdateColor(0);
}

void CarInteriorLogic::OnDestroy() {
  if (_subscribed && _startInteractable.Get() == _subscribed)
    _subscribed->OnInteract.Remove(this, &CarInteriorLogic::OnIgnition);
  _subscribed = nullptr;
}

void CarInteriorLogic::OnIgnition(bool) {
  // Two routines at once would both write the same lights.
  if (_animation.IsRunning()) StopRoutine(_animation);
  _animation = StartRoutine(Animate());
}

Routine CarInteriorLogic::Animate() {
  float t = 0;
  float smoothed = 0;
  // The floor keeps the division below defined and guarantees one pass, without which target would
  // stay 0 even with the engine running.
  _startTime = std::max(_startTime, 0.01f);
  float target = 0;
  while (t < _startTime) {
    const float dt = Time::DeltaTime();
    t += dt;
    const float r = std::uniform_real_distribution<float>(0.0f, 1.0f)(_flicker);
    smoothed += (r - smoothed) * std::clamp(dt * _flickSpeed, 0.0f, 1.0f);
    CarConditionsV2* conditions = _conditions.Get();
    target = conditions && conditions->IsStarted() ? 1.0f : 0.0f;
    // The curve blends noise into the engine's state: smoothed 0.4, target 1 and a curve value of
    // 0.5 give 0.7.
    const float level = smoothed + (target - smoothed) * std::clamp(_animCurve.Evaluate(t / _startTime), 0.0f, 1.0f);
    UpdateColor(level);
    _debugValue = level;
    co_await NextFrame();
  }
  // Lands on exactly 0 or 1, wherever the last blended frame ended.
  UpdateColor(target);
  _debugValue = target;
}

void CarInteriorLogic::UpdateColor(float level) {
  try {
    if (!_salonBackLightMats.empty()) {
      MeshRenderer* renderer = _carRenderer.Get();
      if (!renderer) throw std::runtime_error("no backlit renderer");
      const float a = std::clamp(level, 0.0f, 1.0f);
      const Color colour = glm::mix(Color(0, 0, 0, 1), _signsEmissionColor, a);
      for (int32_t index : _salonBackLightMats) {
        Material& m = renderer->GetMaterial(index);  // throws past the end
        if (level > 0.01f) m.EnableKeyword("_EMISSION");
        else m.DisableKeyword("_EMISSION");
        m.SetColor("_EmissionColor", colour);
      }
    }
    // Lights scale from the stored full intensity, so repeated calls don't compound: intensity 2
    // at level 0.7 gives 1.4.
    for (const Ref<Light>& light : _lights)
      if (Light* l = light.Get()) l->SetIntensity(_intensity * level);
  } catch (const std::exception&) {
    Log::Error("Error updating car interior color");
  }
}

}  // namespace Rustwind
