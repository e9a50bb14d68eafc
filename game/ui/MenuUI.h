#pragma once
// The main menu (scene 0): continue (only with a saved session), new game and
// the look-sensitivity slider that writes straight into the save data. It also
// installs the rule applied at every change of the active scene: paused with
// a free cursor in the menu, running with a locked cursor anywhere else.

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/platform/IPlatformLayer.h"

namespace Rustwind {

class LocalizationManager;

class MenuUI : public Engine::Component {
  RW_COMPONENT(MenuUI)
 public:
  static constexpr int kMenuScene = 0;
  static constexpr float kRepeatDelay = 0.5f;  ///< scaled seconds until the state is applied again

  void LoadContinueBtn();
  void LoadNewGameBtn();
  void ApplySens(float value);
  void UpdateState(bool isMenu);
  void LoadScene(int id);
  void LoadSens();

  // "Sensitivity: 1.0" for a sensitivity, in the current language.
  static std::string SensText(float sensitivity);
  // Steps 1 and 2 of UpdateState: pause (or run) the game and free (or lock) the cursor.
  static void ApplyState(bool isMenu);
  // The live menu component, or null (the rule repeats its state through it).
  static MenuUI* Live() { return _live.Get(); }

  static void Reflect(Engine::FieldList<MenuUI>& f) {
    f.Add("_sensSlider", &MenuUI::_sensSlider);
    f.Add("_sensText", &MenuUI::_sensText);
    f.Add("_continueButton", &MenuUI::_continueButton);
    f.Add("_newGameButton", &MenuUI::_newGameButton);
  }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void OnLoadData(const YG::SavesYG&) { LoadSens(); }
  void ShowSens(float sensitivity);

  Engine::Ref<Engine::UI::Slider> _sensSlider;
  Engine::Ref<Engine::UI::Text> _sensText;
  Engine::Ref<Engine::UI::Button> _continueButton;
  Engine::Ref<Engine::UI::Button> _newGameButton;

  PlatformLayerRef _subscribed;
  Engine::Ref<LocalizationManager> _words;  ///< kept across scenes: unsubscribed when destroyed
  bool _enabledOnce = false;
  static inline Engine::Ref<MenuUI> _live;
};

}  // namespace Rustwind
