#pragma once
// A debug panel with a switch for a process-wide "death disabled" flag. The
// flag is shown and toggled here; nothing else reads it yet.

#include "engine/core/Engine.h"
#include "engine/ui/Selectable.h"

namespace Rustwind {

class DisableDeath : public Engine::Component {
  RW_COMPONENT(DisableDeath)
 public:
  static inline bool DisableDeathValue = false;

  static void Reflect(Engine::FieldList<DisableDeath>& f) {
    f.Add("_disableDeathButton", &DisableDeath::_disableDeathButton);
    f.Add("_enableDeathButton", &DisableDeath::_enableDeathButton);
  }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Toggle();

  Engine::Ref<Engine::UI::Button> _disableDeathButton;
  Engine::Ref<Engine::UI::Button> _enableDeathButton;
  Engine::EventToken _disableToken = 0, _enableToken = 0;
};

}  // namespace Rustwind
