#pragma once
// The seated car's speed and fuel, shown only while the player has a car.

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

namespace Rustwind {

class FPSController;
class CarControllerV2;

class CarStatUI : public Engine::Component {
  RW_COMPONENT(CarStatUI)
 public:
  static void Reflect(Engine::FieldList<CarStatUI>& f) { f.Add("_infoText", &CarStatUI::_infoText); }

  // The label's two lines for a speed (km/h) and a fuel level.
  static std::string InfoText(float speedKmh, float fuel);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void FetchPlayer();

  Engine::Ref<Engine::UI::Text> _infoText;
  Engine::Ref<FPSController> _player;
  Engine::Ref<CarControllerV2> _controller;
  Engine::Ref<CarControllerV2> _lastController;
  bool _hadCar = true;  ///< what the label last showed; differs from "no car" so the first frame hides it
};

}  // namespace Rustwind
