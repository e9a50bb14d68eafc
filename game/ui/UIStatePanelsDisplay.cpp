/*
 * Event handlers switch the two panels, while Update keeps the weapon label current. The first
 * enabling subscribes to the player and the interaction manager and sets both panels' starting
 * state. HeldWeaponItem is the shared test of what is in the hand, read afresh each time instead
 * of being cached.
 */
#include "game/ui/UIStatePanelsDisplay.h"

#include "game/input/PlayerInput.h"
#include "game/interaction/InteractionManager.h"
#include "game/items/Item.h"
#include "game/localization/LocalizationManager.h"
#include "game/player/FPSController.h"

namespace Rustwind {

Item* UIStatePanelsDisplay::HeldWeaponItem() {
  InteractionManager* manager = InteractionManager::Instance();
  if (!manager || !manager->IsHoldingItem()) return nullptr;
  auto* item = dynamic_cast<Item*>(manager->HoldingItem());
  return item && item->Type == ItemType::Weapon ? item : nullptr;
}

void UIStatePanelsDisplay::OnEnable() {
  // Later enablings stop here, so the handlers are not added again and the car panel is not hidden
  // while the player sits in a car.
  if (_subscribed) return;  // the first enabling only
  _subscribed = true;
  PlayerInput* router = PlayerInput::Instance();
  if (FPSController* player = router ? router->Player() : nullptr) {
    player->OnCarStateChanged.Add(this, &UIStatePanelsDisplay::OnCarStateChanged);
    _player = player;
  }
  if (InteractionManager* manager = InteractionManager::Instance()) {
    manager->OnHandleStateChanged.Add(this, &UIStatePanelsDisplay::OnHandleStateChanged);
    _manager = manager;
  }
  if (auto* panel = _carStateDisplay.Get()) panel->SetActive(false);
  OnHandleStateChanged();
}

void UIStatePanelsDisplay::OnDestroy() {
  // Removal goes through the references kept at subscription, so it reaches the same objects
  // whatever the singletons return by now.
  if (FPSController* player = _player.Get())
    player->OnCarStateChanged.Remove(this, &UIStatePanelsDisplay::OnCarStateChanged);
  if (InteractionManager* manager = _manager.Get())
    manager->OnHandleStateChanged.Remove(this, &UIStatePanelsDisplay::OnHandleStateChanged);
}

void UIStatePanelsDisplay::OnCarStateChanged(bool inCar) {
  if (auto* panel = _carStateDisplay.Get()) panel->SetActive(inCar);
}

void UIStatePanelsDisplay::OnHandleStateChanged() {
  if (auto* panel = _weaponDisplay.Get()) panel->SetActive(HeldWeaponItem() != nullptr);
}

void UIStatePanelsDisplay::Update() {
  Engine::UI::Text* label = _weaponText.Get();
  Engine::GameObject* panel = _weaponDisplay.Get();
  if (!label || !panel || !panel->ActiveInHierarchy()) return;
  Item* item = HeldWeaponItem();
  if (!item) return;  // the panel follows the manager's next state change
  LocalizationManager* words = LocalizationManager::Instance();
  std::string text = words ? words->Translate(item->ID) : std::string();
  // An ID with no translation falls back to a name made from the object's own.
  if (text.empty()) text = Item::TemplateName(item->GetGameObject()->Name());
  if (WeaponPanelText)
    if (Weapon* weapon = item->GetWeapon()) text += "  " + WeaponPanelText(*weapon);
  // The text is rebuilt every frame because the gun's part can change while the same weapon is
  // held.
  if (label->GetText() != text) label->SetText(text);
}

}  // namespace Rustwind
