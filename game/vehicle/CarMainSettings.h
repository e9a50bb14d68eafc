#pragma once
// Engine and brake strength of one car.

#include "engine/core/Engine.h"

namespace Rustwind {

struct CarMainSettings {
  float BaseTorque = 500;                       ///< motor torque at full throttle (N·m)
  float BrakeTorque = 0;                        ///< service brake torque (N·m)
  float HandBrakeTorque = 0;                    ///< handbrake torque (N·m)
  Engine::Ref<Engine::Transform> CenterOfMass;  ///< its local position becomes the body's centre of mass

  static void Reflect(Engine::FieldList<CarMainSettings>& f) {
    f.Add("BaseTorque", &CarMainSettings::BaseTorque);
    f.Add("BrakeTorque", &CarMainSettings::BrakeTorque);
    f.Add("HandBrakeTorque", &CarMainSettings::HandBrakeTorque);
    f.Add("CenterOfMass", &CarMainSettings::CenterOfMass);
  }
};

}  // namespace Rustwind
