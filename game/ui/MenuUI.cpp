/*
 * Keeps the menu's widgets in step with the platform's save data, and the game's pause and cursor
 * in step with the active scene. Awake attaches the handlers, creates the scene rule and applies
 * the menu state; LoadSens then refreshes the widgets when data arrives, the language changes or
 * the menu is enabled. The slider works the other way, through ApplySens into the save. OnDestroy
 * detaches from the platform layer and word table it stored when subscribing.
 */
#include "game/ui/MenuUI.h"

#include <fmt/format.h>

#include "game/core/DuneUtils.h"
#include "game/localization/LocalizationManager.h"
#include "game/persistence/SavesYG.h"
#include "game/platform/PlatformIntegration.h"
#include "game/session/SaveManager.h"
#include "game/ui/UiFormat.h"

namespace Rustwind {

namespace {

// The scene-change rule of one runtime: made by the first menu, it lives as
// long as the runtime, whether or not a menu still exists.
class MenuSceneRule final : public Engine::RuntimeSystem {
 public:
  // The menu is looked up at each scene change. A live one goes through UpdateState and so gets
  // the delayed repeat; without one the state is applied just once.
  MenuSceneRule() {
    Engine::Runtime::Get().Scenes().activeSceneChanged.Add([](Engine::Scene&, Engine::Scene& next) {
      const bool isMenu = next.BuildIndex() == MenuUI::kMenuScene;
      if (MenuUI* menu = MenuUI::Live()) menu->UpdateState(isMenu);
      else MenuUI::ApplyState(isMenu);
    });
  }
};

}  // namespace

std::string MenuUI::SensText(float sensitivity) {
  LocalizationManager* words = LocalizationManager::Instance();
  return fmt::format("{0}: {1}", words ? words->Translate("sensitivity") : std::string(), UiFormat::N(sensitivity, 1));
}

void MenuUI::ApplyState(bool isMenu) {
  // The time scale is set directly only when there is no platform layer; otherwise pausing is left
  // to the layer.
  if (IPlatformLayer* layer = PlatformIntegration::Current()) layer->Pause(isMenu);
  else Engine::Time::SetTimeScale(isMenu ? 0.0f : 1.0f);
  SetCursorFree(isMenu);
}

void MenuUI::UpdateState(bool isMenu) {
  ApplyState(isMenu);
  // Repeated once time runs (the wait is in scaled time); nothing runs if the menu is gone by then.
  DuneUtils::Invoke(
      this, [isMenu] { ApplyState(isMenu); }, kRepeatDelay);
}

void MenuUI::Awake() {
  _live = this;
  if (auto* b = _continueButton.Get()) b->onClick.Add(this, &MenuUI::LoadContinueBtn);
  if (auto* b = _newGameButton.Get()) b->onClick.Add(this, &MenuUI::LoadNewGameBtn);
  if (IPlatformLayer* layer = PlatformIntegration::Current()) {
    layer->OnLoadData.Add(this, &MenuUI::OnLoadData);
    layer->OnFirstData.Add(this, &MenuUI::LoadSens);
    layer->OnInitializeEvent.Add(this, &MenuUI::LoadSens);
    // Keeps the very layer the handlers were added to, because Current() may return another one by
    // the time they are removed.
    _subscribed = PlatformLayerRef(layer);
  }
  if (LocalizationManager* words = LocalizationManager::Instance()) {
    words->OnLanguageChange.Add(this, &MenuUI::LoadSens);
    _words = words;
  }
  SetCursorFree(true);
  if (auto* s = _sensSlider.Get()) s->onValueChanged.Add(this, &MenuUI::ApplySens);
  // Asking for the service creates the rule the first time; later menus get the same one, so the
  // scene handler is not added twice.
  Engine::Runtime::Get().Service<MenuSceneRule>();
  UpdateState(true);
  if (IPlatformLayer* layer = PlatformIntegration::Current()) layer->GameplayStop();
}

void MenuUI::OnEnable() {
  // The cursor is freed only on the first enabling, while the widgets are refreshed on every one.
  if (!_enabledOnce) {
    _enabledOnce = true;
    SetCursorFree(true);
  }
  LoadSens();
}

void MenuUI::OnDestroy() {
  if (IPlatformLayer* layer = _subscribed.Get()) {
    layer->OnLoadData.Remove(this, &MenuUI::OnLoadData);
    layer->OnFirstData.Remove(this, &MenuUI::LoadSens);
    layer->OnInitializeEvent.Remove(this, &MenuUI::LoadSens);
  }
  _subscribed.Reset();
  if (LocalizationManager* words = _words.Get()) words->OnLanguageChange.Remove(this, &MenuUI::LoadSens);
  _words.Reset();
}

void MenuUI::LoadSens() {
  IPlatformLayer* layer = PlatformIntegration::Current();
  if (!layer) return;
  const YG::SavesYG& data = layer->GetSaveData();
  if (auto* b = _continueButton.Get()) b->GetGameObject()->SetActive(data.Session.HasSave);
  // Set without notification, since ApplySens would otherwise answer a mere refresh by writing and
  // saving the data again.
  if (auto* s = _sensSlider.Get()) s->SetValueWithoutNotify(data.Sensitivity);
  ShowSens(data.Sensitivity);
}

void MenuUI::ShowSens(float sensitivity) {
  if (auto* label = _sensText.Get()) label->SetText(SensText(sensitivity));
}

void MenuUI::ApplySens(float value) {
  IPlatformLayer* layer = PlatformIntegration::Current();
  if (!layer) return;
  YG::SavesYG& data = layer->GetSaveData();
  // The slider's own value takes precedence; the argument counts only when no slider is assigned.
  // The changed data is handed back before SaveProgress, so the save includes it.
  data.Sensitivity = _sensSlider ? _sensSlider->Value() : value;
  layer->SetSaveData(data);
  layer->SaveProgress();
  ShowSens(data.Sensitivity);
}

void MenuUI::LoadContinueBtn() {
  if (SaveManager* saves = SaveManager::Instance()) saves->LoadCont();
}
void MenuUI::LoadNewGameBtn() {
  if (SaveManager* saves = SaveManager::Instance()) saves->LoadNewGame();
}
void MenuUI::LoadScene(int id) { Engine::Runtime::Get().Scenes().LoadScene(id); }

}  // namespace Rustwind
