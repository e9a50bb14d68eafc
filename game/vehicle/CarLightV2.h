#pragma once
// The car's lights behind the dashboard switch: the tail lights follow the
// switch alone, each headlight also needs the headlight part that provides it
// (FrontLight1 on the left, FrontLight2 on the right). Lives on the switch.

#include "engine/core/Engine.h"
#include "game/interaction/ClickableBase.h"
#include "game/vehicle/CarCondition.h"
#include "game/vehicle/CarLightComponent.h"

namespace Rustwind {

class CarConditionsV2;

class CarLightV2 : public Engine::Component {
  RW_COMPONENT(CarLightV2)
 public:
  static constexpr CarCondition LeftCondition = CarCondition::FrontLight1;
  static constexpr CarCondition RightCondition = CarCondition::FrontLight2;

  bool LightState() const { return _lightState; }
  // Points each headlight at the part providing it and switches all four lamps;
  // `sendEvent` reports the switch position to analytics.
  void UpdateLight(bool sendEvent);

  static void Reflect(Engine::FieldList<CarLightV2>& f) {
    f.Add("_conditions", &CarLightV2::_conditions);
    f.Add("_interact", &CarLightV2::_interact);
    f.Add("_lightState", &CarLightV2::_lightState);
    f.Add("_canLeftLight", &CarLightV2::_canLeftLight);
    f.Add("_canRightLight", &CarLightV2::_canRightLight);
    f.Add("_left", &CarLightV2::_left);
    f.Add("_right", &CarLightV2::_right);
    f.Add("_backLeft", &CarLightV2::_backLeft);
    f.Add("_backRight", &CarLightV2::_backRight);
  }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnSwitch(bool value);
  void OnConditionsChanged(CarConditionsV2* conditions);

  Engine::Ref<CarConditionsV2> _conditions;
  Engine::Ref<ClickableBase> _interact;
  bool _lightState = false;
  bool _canLeftLight = false;
  bool _canRightLight = false;
  CarLightComponent _left;
  CarLightComponent _right;
  CarLightComponentNonPart _backLeft;
  CarLightComponentNonPart _backRight;

  CarConditionsV2* _subscribedConditions = nullptr;
  ClickableBase* _subscribedSwitch = nullptr;
};

}  // namespace Rustwind
