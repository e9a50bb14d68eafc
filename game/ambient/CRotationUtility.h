#pragma once
// A prop that turns at a steady rate about its own axes (a sign, a vane), in
// scaled time so it stops while the game is paused. Each copy draws one factor
// from the multiplier range at creation so copies spin at slightly different rates.

#include "engine/core/Engine.h"

namespace Rustwind {

class CRotationUtility : public Engine::Component {
  RW_COMPONENT(CRotationUtility)
 public:
  Engine::Vec3 RotationSpeed{0, 0, 0};  ///< degrees per second about the local x, y and z axes

  static void Reflect(Engine::FieldList<CRotationUtility>& f) {
    f.Add("RotationSpeed", &CRotationUtility::RotationSpeed);
    f.Add("_randomMultiplierMin", &CRotationUtility::_randomMultiplierMin);
    f.Add("_randomMultiplierMax", &CRotationUtility::_randomMultiplierMax);
  }

 protected:
  void Awake() override;
  void Update() override;

 private:
  float _randomMultiplierMin = 1;
  float _randomMultiplierMax = 1;
};

}  // namespace Rustwind
