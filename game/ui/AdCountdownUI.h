#pragma once
// Draws the rewarded advertisement the ad SDK is showing: a full-screen panel
// with the seconds left and a close button that ends it early (no reward).

#include "engine/core/Engine.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace Rustwind {

class AdCountdownUI : public Engine::Component {
  RW_COMPONENT(AdCountdownUI)
 public:
  void CloseAd();

  static void Reflect(Engine::FieldList<AdCountdownUI>& f) {
    f.Add("_panel", &AdCountdownUI::_panel);
    f.Add("_secondsText", &AdCountdownUI::_secondsText);
    f.Add("_closeButton", &AdCountdownUI::_closeButton);
  }

 protected:
  void Awake() override;
  void Update() override;

 private:
  Engine::Ref<Engine::GameObject> _panel;
  Engine::Ref<Engine::UI::Text> _secondsText;
  Engine::Ref<Engine::UI::Button> _closeButton;
  int _shownSeconds = -1;
};

}  // namespace Rustwind
