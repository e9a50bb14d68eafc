#include "game/player/PlayerStateController.h"

#include "game/input/PlayerInput.h"
#include "game/player/FPSController.h"

namespace Rustwind {

using namespace Engine;

void PlayerStateController::Reflect(FieldList<PlayerStateController>& f) {
  using P = PlayerStateController;
  f.Add("FoodReduce", &P::FoodReduce);
  f.Add("HealthReduce", &P::HealthReduce);
  f.Add("HealthHeal", &P::HealthHeal);
  f.Add("FoodHealRequire", &P::FoodHealRequire);
  f.Add("StaminaAdd", &P::StaminaAdd);
  f.Add("StaminaReduce", &P::StaminaReduce);
}

void PlayerStateController::FetchPlayer() {
  PlayerInput* input = PlayerInput::Instance();
  _player = input ? input->Player() : nullptr;
}

void PlayerStateController::OnEnable() {
  if (_fetched) return;
  _fetched = true;
  FetchPlayer();
}

void PlayerStateController::Update() {
  FPSController* p = _player.Get();
  if (!p) {
    FetchPlayer();
    return;
  }
  // Death is not looked at: the game-over screen pauses the game, so dt is 0 then.
  const float dt = Time::DeltaTime();
  p->SetFood(p->Food() - FoodReduce * dt);
  const bool starving = p->Food() <= 0.01f;
  if (starving) p->SetHealth(p->Health() - HealthReduce * dt);
  // The first hunger damage is announced once (the HUD shows it while it lasts).
  if (starving && !_starving) Log::Warning("[PlayerStateController] Starving: health falls until the player eats");
  _starving = starving;
  if (p->Food() >= FoodHealRequire && p->Health() < 100) p->SetHealth(p->Health() + HealthHeal * dt);
  const bool sprinting = p->IsSprinting();
  // One frame of rest after sprinting passes before recovery starts.
  if (!_lastIsSprinting && !sprinting) p->SetStamina(Math::Clamp(p->Stamina() + StaminaAdd * dt, 0, 100));
  if (sprinting) p->SetStamina(Math::Clamp(p->Stamina() - StaminaReduce * dt, 0, 100));
  _lastIsSprinting = sprinting;
  if (UpdateUIHook) UpdateUIHook();
}

}  // namespace Rustwind
