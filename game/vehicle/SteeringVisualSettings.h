#pragma once
// The steering wheel model and where the driver's hands grip it.

#include "engine/core/Engine.h"

namespace Rustwind {

struct SteeringVisualSettings {
  Engine::Ref<Engine::Transform> HandLTarget;
  Engine::Ref<Engine::Transform> HandRTarget;
  float VisualMultiplier = -2;  ///< steering-wheel roll per degree of wheel steer angle
  Engine::Ref<Engine::Transform> SteeringWheel;

  static void Reflect(Engine::FieldList<SteeringVisualSettings>& f) {
    f.Add("HandLTarget", &SteeringVisualSettings::HandLTarget);
    f.Add("HandRTarget", &SteeringVisualSettings::HandRTarget);
    f.Add("VisualMultiplier", &SteeringVisualSettings::VisualMultiplier);
    f.Add("SteeringWheel", &SteeringVisualSettings::SteeringWheel);
  }
};

}  // namespace Rustwind
