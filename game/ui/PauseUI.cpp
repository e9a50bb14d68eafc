/*
 * Ties the pause to the activation of the menu's object: OnEnable does all the work of opening and
 * OnDisable that of closing, while the return button and the keys merely deactivate the object.
 * Sensitivity goes from the slider through OnUpdateSens to the player, and UpdateDisplay reads it
 * back from there for the label. The menu button instead leaves for scene 0.
 */
#include "game/ui/PauseUI.h"

#include <fmt/format.h>

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "game/input/PlayerInput.h"
#include "game/localization/LocalizationManager.h"
#include "game/platform/PlatformIntegration.h"
#include "game/player/FPSController.h"
#include "game/session/SaveManager.h"
#include "game/ui/UiFormat.h"

namespace Rustwind {

using Engine::Input;

namespace {
FPSController* Player() {
  PlayerInput* router = PlayerInput::Instance();
  return router ? router->Player() : nullptr;
}
}  // namespace

std::string PauseUI::SensText(float sensitivity) {
  LocalizationManager* words = LocalizationManager::Instance();
  // Without a word table the name is empty and 1.5 reads " (1.5):".
  return fmt::format("{0} ({1}):", words ? words->Translate("sensitivity") : std::string(),
                     UiFormat::N(sensitivity, 1));
}

void PauseUI::Awake() {
  if (auto* b = _return.Get()) b->onClick.Add(this, &PauseUI::Return);
  if (auto* b = _menu.Get()) b->onClick.Add(this, &PauseUI::Menu);
  if (auto* s = _sensSlider.Get()) s->onValueChanged.Add(this, &PauseUI::OnUpdateSens);
  if (LocalizationManager* words = LocalizationManager::Instance()) {
    words->OnLanguageChange.Add(this, &PauseUI::UpdateDisplay);
    _words = words;
  }
}

void PauseUI::OnDestroy() {
  if (LocalizationManager* words = _words.Get()) words->OnLanguageChange.Remove(this, &PauseUI::UpdateDisplay);
  _words.Reset();
}

void PauseUI::OnEnable() {
  _openedFrame = Engine::Time::FrameCount();
  if (IPlatformLayer* layer = PlatformIntegration::Current()) layer->GameplayStop();
  SetCursorFree(true);
  // With notification: a sensitivity outside the slider's range comes back clamped and is saved.
  FPSController* player = Player();
  if (auto* s = _sensSlider.Get(); s && player) {
    // For example, on a slider ending at 5 a player's 8 becomes 5, and the change handler passes
    // that 5 back to the player.
    s->SetValue(player->Sensitivity());
    // A slider already at the clamped end raises nothing; the player still takes the clamped value.
    if (player->Sensitivity() != s->Value()) OnUpdateSens(s->Value());
  }
  UpdateDisplay();
  Engine::Time::SetTimeScale(0);
  // Saving comes last, after any clamped sensitivity has reached the player.
  if (SaveManager* saves = SaveManager::Instance()) saves->Save();
}

// As the resuming is done here and not in Return, deactivating the panel by any other route also
// restarts time and locks the cursor.
void PauseUI::OnDisable() {
  if (IPlatformLayer* layer = PlatformIntegration::Current()) layer->GameplayStart();
  if (Engine::UI::EventSystem* events = Engine::UI::EventSystem::Current()) events->SetEnabled(true);
  SetCursorFree(false);
  Engine::Time::SetTimeScale(1);
}

// The opening is remembered as a frame number because scaled time stands still while the menu is
// open.
void PauseUI::Update() {
  // The menu keeps the cursor free even if something else locks it.
  if (Input::GetCursorLock() == Engine::CursorLockMode::Locked) Input::SetCursorLock(Engine::CursorLockMode::None);
  if (!Input::CursorVisible()) Input::SetCursorVisible(true);
  // The keys that open the menu also close it (not in the frame that opened it).
  if (Engine::Time::FrameCount() != _openedFrame &&
      (Input::GetKeyDown(Engine::KeyCode::Escape) || Input::GetKeyDown(Engine::KeyCode::Tab)))
    Return();
}

void PauseUI::UpdateDisplay() {
  FPSController* player = Player();
  const Engine::UI::Slider* slider = _sensSlider.Get();
  // The player's value comes first, then the slider's; with neither, 0 is shown.
  const float shown = player ? player->Sensitivity() : slider ? slider->Value() : 0.0f;
  if (auto* label = _sensText.Get()) label->SetText(SensText(shown));
}

void PauseUI::OnUpdateSens(float value) {
  // The player is updated before the label, because UpdateDisplay shows the player's value and not
  // the argument.
  if (FPSController* player = Player()) player->SetSensitivity(value);
  UpdateDisplay();
}

void PauseUI::Return() { GetGameObject()->SetActive(false); }

// Time is set running before the load, so the stopped scale is not carried out of this scene; the
// main menu applies its own pause when it wakes.
void PauseUI::Menu() {
  if (IPlatformLayer* layer = PlatformIntegration::Current()) layer->GameplayStop();
  SetCursorFree(true);
  Engine::Time::SetTimeScale(1);
  Engine::Runtime::Get().Scenes().LoadScene(0);
}

}  // namespace Rustwind
