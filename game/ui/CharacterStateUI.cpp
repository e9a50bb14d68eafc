#include "game/ui/CharacterStateUI.h"

#include "game/input/PlayerInput.h"
#include "game/player/FPSController.h"

namespace Rustwind {

void CharacterStateUI::FetchPlayer() {
  PlayerInput* router = PlayerInput::Instance();
  _player = router ? router->Player() : nullptr;
}

void CharacterStateUI::OnEnable() {
  if (_enabledOnce) return;
  _enabledOnce = true;
  FetchPlayer();
}

void CharacterStateUI::Update() {
  FPSController* player = _player.Get();
  if (!player) {
    FetchPlayer();
    Engine::Log::Info("cannot find player");
    return;
  }
  if (!_updateUIDirty) return;
  _updateUIDirty = false;
  // The sliders' own range limits what is drawn (food may run below 0).
  if (auto* s = _foodSlider.Get()) s->SetValue(player->Food() / 100);
  if (auto* s = _healthSlider.Get()) s->SetValue(player->Health() / 100);
  if (auto* s = _staminaSlider.Get()) s->SetValue(player->Stamina() / 100);
}

}  // namespace Rustwind
