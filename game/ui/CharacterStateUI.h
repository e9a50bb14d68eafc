#pragma once
// The player's three vitals as bars. The vitals controller marks them for a
// refresh every frame it runs; without it the bars keep their first values.

#include "engine/core/Engine.h"
#include "engine/ui/Selectable.h"
#include "game/core/SceneSingleton.h"

namespace Rustwind {

class FPSController;

class CharacterStateUI : public SceneSingleton<CharacterStateUI> {
  RW_COMPONENT(CharacterStateUI)
 public:
  // Marks the bars for a refresh in this frame's update.
  void UpdateUI() { _updateUIDirty = true; }

  static void Reflect(Engine::FieldList<CharacterStateUI>& f) {
    f.Add("_healthSlider", &CharacterStateUI::_healthSlider);
    f.Add("_staminaSlider", &CharacterStateUI::_staminaSlider);
    f.Add("_foodSlider", &CharacterStateUI::_foodSlider);
  }

 protected:
  void Awake() override { _updateUIDirty = true; }
  void OnEnable() override;
  void Update() override;

 private:
  void FetchPlayer();

  Engine::Ref<Engine::UI::Slider> _healthSlider;   ///< 0..1
  Engine::Ref<Engine::UI::Slider> _staminaSlider;  ///< 0..1
  Engine::Ref<Engine::UI::Slider> _foodSlider;     ///< 0..1
  bool _updateUIDirty = false;
  Engine::Ref<FPSController> _player;
  bool _enabledOnce = false;
};

}  // namespace Rustwind
