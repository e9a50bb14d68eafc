#pragma once

#include "engine/core/Engine.h"

namespace Rustwind {

struct SteeringSettings {
  float MaxAngle = 45;  ///< steer angle at full steering input (degrees)

  static void Reflect(Engine::FieldList<SteeringSettings>& f) { f.Add("MaxAngle", &SteeringSettings::MaxAngle); }
};

}  // namespace Rustwind
