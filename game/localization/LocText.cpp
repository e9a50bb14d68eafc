/*
 * Binds one label to a key. Awake picks the label and subscribes; Start, OnEnable and the
 * subscribed events all end in UpdateUI, which fetches the translation again. The sources
 * subscribed to are kept in _manager and _subscribed, so that OnDestroy detaches from those same
 * ones.
 */
#include "game/localization/LocText.h"

#include "game/localization/LangContainer.h"
#include "game/localization/LocalizationManager.h"
#include "game/platform/PlatformIntegration.h"

namespace Rustwind {

namespace {
bool IsWorldLabel(Engine::UI::ITextLabel* label) {
  // Casts across from the label interface to the component; a label that is no component counts as
  // a screen label.
  auto* c = dynamic_cast<Engine::Component*>(label);
  return c && c->GetType().Name() == "WorldLabel";
}
}  // namespace

void LocText::Awake() {
  _key = LangContainer::UpperCase(_key);

  // A screen label wins over a world label on the same object.
  Engine::UI::ITextLabel* world = nullptr;
  for (Engine::UI::ITextLabel* label : GetGameObject()->GetComponents<Engine::UI::ITextLabel>()) {
    if (!IsWorldLabel(label)) {
      _text = label;
      isUI = true;
      break;
    }
    // Remembers the first world label but goes on looking for a screen label.
    if (!world) world = label;
  }
  if (!_text && world) _text = world;
  // Leaves before subscribing, so _ready stays false and OnEnable does nothing.
  if (!_text) {
    Engine::Log::Info("cannot find text " + GetGameObject()->Name());
    Engine::Destroy(GetGameObject());
    return;
  }

  if (LocalizationManager* manager = LocalizationManager::Instance()) {
    manager->OnLanguageChange.Add(this, &LocText::UpdateUI);
    _manager = manager;
  }
  if (IPlatformLayer* layer = PlatformIntegration::Current()) {
    layer->OnLoadData.Add(this, &LocText::OnLoadData);
    layer->OnInitializeEvent.Add(this, &LocText::UpdateUI);
    _subscribed = PlatformLayerRef(layer);
  }
  _ready = true;
}

void LocText::OnEnable() {
  if (_ready) UpdateUI();
}

void LocText::OnDestroy() {
  if (LocalizationManager* manager = _manager.Get()) manager->OnLanguageChange.Remove(this, &LocText::UpdateUI);
  if (IPlatformLayer* layer = _subscribed.Get()) {
    layer->OnLoadData.Remove(this, &LocText::OnLoadData);
    layer->OnInitializeEvent.Remove(this, &LocText::UpdateUI);
  }
  _manager.Reset();
  _subscribed.Reset();
}

void LocText::UpdateUI() {
  Engine::UI::ITextLabel* label = _text.Get();
  if (!label) return;
  if (LocalizationManager* manager = LocalizationManager::Instance()) label->SetText(manager->Translate(_key));
}

}  // namespace Rustwind
