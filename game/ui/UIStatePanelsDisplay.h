#pragma once
// Switches the head-up panels: the car panel while the player is in a car, the
// weapon panel while the hand holds a weapon item.
//
// Seam for the guns: the weapon panel's label shows the weapon's name, and
// WeaponPanelText, once the guns install it, the text for the held gun (its
// rounds, e.g. "7 / 21"). The ammunition display of the guns may also live
// inside the weapon panel by itself; the panel is shown and hidden either way.

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

namespace Rustwind {

class FPSController;
class InteractionManager;
class Item;
class Weapon;

class UIStatePanelsDisplay : public Engine::Component {
  RW_COMPONENT(UIStatePanelsDisplay)
 public:
  // The held gun's data for the weapon panel; empty until the guns exist.
  static inline std::function<std::string(Weapon& weapon)> WeaponPanelText;

  // The item in the hand when it is a weapon, else null.
  static Item* HeldWeaponItem();

  static void Reflect(Engine::FieldList<UIStatePanelsDisplay>& f) {
    f.Add("_carStateDisplay", &UIStatePanelsDisplay::_carStateDisplay);
    f.Add("_weaponDisplay", &UIStatePanelsDisplay::_weaponDisplay);
    f.Add("_weaponText", &UIStatePanelsDisplay::_weaponText);
  }

 protected:
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnCarStateChanged(bool inCar);
  void OnHandleStateChanged();

  Engine::Ref<Engine::GameObject> _carStateDisplay;  ///< shown while in a car
  Engine::Ref<Engine::GameObject> _weaponDisplay;    ///< shown while a weapon is held
  Engine::Ref<Engine::UI::Text> _weaponText;         ///< name (and the guns' data) of the held weapon

  Engine::Ref<FPSController> _player;
  Engine::Ref<InteractionManager> _manager;
  bool _subscribed = false;
};

}  // namespace Rustwind
