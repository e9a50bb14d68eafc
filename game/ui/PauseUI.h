#pragma once
// The pause menu of the game scene. It lives on the menu's own panel: the menu
// is open exactly while that object is active. Opening stops game time, saves
// the session and frees the cursor; closing does the reverse.

#include "engine/core/Engine.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/core/SceneSingleton.h"

namespace Rustwind {

class LocalizationManager;

class PauseUI : public SceneSingleton<PauseUI> {
  RW_COMPONENT(PauseUI)
 public:
  // After the input manager, so the key that closes the menu cannot open it again in the same frame.
  static constexpr int kExecutionOrder = 100;

  bool IsPause() const { return GetGameObject()->ActiveInHierarchy(); }

  void Return();
  void Menu();
  void OnUpdateSens(float value);
  void UpdateDisplay();

  // "Sensitivity (1.5):" for a sensitivity, in the current language.
  static std::string SensText(float sensitivity);

  static void Reflect(Engine::FieldList<PauseUI>& f) {
    f.Add("_return", &PauseUI::_return);
    f.Add("_menu", &PauseUI::_menu);
    f.Add("_sensSlider", &PauseUI::_sensSlider);
    f.Add("_sensText", &PauseUI::_sensText);
  }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  Engine::Ref<Engine::UI::Button> _return;
  Engine::Ref<Engine::UI::Button> _menu;
  Engine::Ref<Engine::UI::Slider> _sensSlider;
  Engine::Ref<Engine::UI::Text> _sensText;
  int64_t _openedFrame = -1;
  Engine::Ref<LocalizationManager> _words;  ///< kept across scenes: unsubscribed when destroyed
};

}  // namespace Rustwind
