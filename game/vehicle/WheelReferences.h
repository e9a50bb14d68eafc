#pragma once
// The car's wheel colliders and their models. Index 0 is the left wheel, 1 the right.

#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/WheelColliderSettings.h"

namespace Rustwind {

struct WheelReferences {
  std::vector<Engine::Ref<Engine::WheelCollider>> FrontWheels;
  std::vector<Engine::Ref<Engine::WheelCollider>> RearWheels;
  std::vector<Engine::Ref<Engine::Transform>> FrontWheelsVisual;  ///< index-parallel to FrontWheels
  std::vector<Engine::Ref<Engine::Transform>> RearWheelsVisual;   ///< index-parallel to RearWheels
  // A fresh car starts with the stock tuning, so validating it never zeroes the wheels.
  WheelColliderSettings FrontWheelSettings = WheelColliderSettings::DefaultFront();
  WheelColliderSettings RearWheelSettings = WheelColliderSettings::DefaultRear();

  static void Reflect(Engine::FieldList<WheelReferences>& f) {
    f.Add("FrontWheels", &WheelReferences::FrontWheels);
    f.Add("RearWheels", &WheelReferences::RearWheels);
    f.Add("FrontWheelsVisual", &WheelReferences::FrontWheelsVisual);
    f.Add("RearWheelsVisual", &WheelReferences::RearWheelsVisual);
    f.Add("FrontWheelSettings", &WheelReferences::FrontWheelSettings);
    f.Add("RearWheelSettings", &WheelReferences::RearWheelSettings);
  }
};

}  // namespace Rustwind
