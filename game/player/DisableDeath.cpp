/*
 * Both buttons call Toggle, which flips the flag and then shows only the button for the opposite
 * change. Visibility is first set by a toggle, not in Awake.
 */
#include "game/player/DisableDeath.h"

namespace Rustwind {

void DisableDeath::Awake() {
  if (Engine::UI::Button* b = _disableDeathButton.Get()) _disableToken = b->onClick.Add([this] { Toggle(); });
  if (Engine::UI::Button* b = _enableDeathButton.Get()) _enableToken = b->onClick.Add([this] { Toggle(); });
}

// The handlers capture this, so they must not outlive the component.
void DisableDeath::OnDestroy() {
  if (Engine::UI::Button* b = _disableDeathButton.Get()) b->onClick.Remove(_disableToken);
  if (Engine::UI::Button* b = _enableDeathButton.Get()) b->onClick.Remove(_enableToken);
}

void DisableDeath::Toggle() {
  DisableDeathValue = !DisableDeathValue;
  if (Engine::UI::Button* b = _enableDeathButton.Get()) b->GetGameObject()->SetActive(DisableDeathValue);
  if (Engine::UI::Button* b = _disableDeathButton.Get()) b->GetGameObject()->SetActive(!DisableDeathValue);
}

}  // namespace Rustwind
