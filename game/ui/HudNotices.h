#pragma once
// Short notices the HUD adds for a new player: the food bar pulses red when
// food runs low and a line says so (and says so louder once hunger costs
// health); seated with the engine off, a line says how to start it, so a car
// left running before a quit does not sit there dead without a word.

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Rustwind {

class FPSController;
class PlayerStateController;

class HudNotices : public Engine::Component {
  RW_COMPONENT(HudNotices)
 public:
  static void Reflect(Engine::FieldList<HudNotices>& f) {
    f.Add("_foodFill", &HudNotices::_foodFill);
    f.Add("_hungerText", &HudNotices::_hungerText);
    f.Add("_ignitionText", &HudNotices::_ignitionText);
    f.Add("_warnBelow", &HudNotices::_warnBelow);
    f.Add("_warnColor", &HudNotices::_warnColor);
  }

  // The word key of the hunger line for a food level: "" none, "hungry", "starving".
  static std::string_view HungerKey(float food, float warnBelow, bool starving);

 protected:
  void Awake() override;
  void Update() override;

 private:
  Engine::Ref<Engine::UI::Image> _foodFill;
  Engine::Ref<Engine::UI::Text> _hungerText;
  Engine::Ref<Engine::UI::Text> _ignitionText;
  float _warnBelow = 25;
  Engine::Color _warnColor{0.95f, 0.12f, 0.08f, 1.0f};

  Engine::Color _fillColor{1.0f};
  Engine::Ref<PlayerStateController> _vitals;
  std::string _hungerShown = "-";
};

}  // namespace Rustwind
