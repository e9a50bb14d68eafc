/*
 * Equips a picked-up item, shows its key hints and carries it until it is dropped or used. Begin
 * stores the item and picks the hold values for its kind, HandleUpdate acts on the input and
 * returns true to end the carry, and End undoes what Begin set up. Weapons are also turned with
 * the camera.
 */
#include "game/interaction/ItemHandler.h"

#include "game/interaction/InteractionHandlers.h"
#include "game/items/Item.h"
#include "game/player/FPSController.h"

namespace Rustwind {

using namespace Engine;

void ItemHandler::Awake() {
  _current = _defaultSetting;
  _controller = FindObjectOfType<FPSController>(true);
}

Item* ItemHandler::Current() const { return _item.Get(); }

std::string ItemHandler::PanelText(const Item& item) {
  std::string action;
  if (item.Type == ItemType::Weapon) action = TranslateWord("fire") + ":LMB";
  else if (item.CanUse()) action = TranslateWord("use") + ":E";
  // With untranslated words, a weapon "X" gives "X fire:LMB (drop:F)". An item that is neither
  // weapon nor usable leaves action empty, and two spaces remain before the bracket.
  return TranslateWord(item.ID) + " " + action + " (" + TranslateWord("drop") + ":F)";
}

void ItemHandler::Begin(IInteractable* interactable) {
  _item = dynamic_cast<Item*>(interactable);
  Item* item = _item.Get();
  if (!item) return;
  item->OnEquip();
  if (UI::ITextLabel* label = _itemInfoText.Get()) label->SetText(PanelText(*item));
  if (GameObject* panel = _itemInfoPanel.Get()) panel->SetActive(true);
  _current = item->Type == ItemType::Weapon ? _weaponSetting : _defaultSetting;
  // Every carry takes its own kind's hold: food after a pistol is not held like the pistol.
  _holdSmoothDamp = _current.HoldSmoothDamp;
  _holdOffset = _current.HoldOffset;
  if (Rigidbody* body = item->GetBody()) body->SetIsKinematic(true);
}

bool ItemHandler::HandleUpdate(const InputState& input) {
  Item* item = _item.Get();
  // Tested first, so dropping wins over using or firing in the same frame. It also ends a carry
  // whose interactable was not an Item.
  if (!item || input.Interaction1) return true;
  const bool weapon = item->Type == ItemType::Weapon;
  if (!weapon && input.Use && item->CanUse()) {
    item->Use();
    return true;
  }
  if (input.Fire && weapon) item->Fire();
  // Other items stop here, so the turn toward the view below is applied to weapons alone.
  if (!weapon) return false;
  _holdSmoothDamp = _current.HoldSmoothDamp;
  _holdOffset = _current.HoldOffset;
  FPSController* controller = _controller ? _controller.Get() : FindObjectOfType<FPSController>(true);
  Camera* camera = controller ? controller->Camera() : nullptr;
  if (!camera) camera = Camera::Main();  // as the holding physics does
  HoldingInteraction* holding = HoldingInteraction::Instance();
  if (camera && holding) holding->UpdateRotation(Math::LookRotation(camera->GetTransform()->Forward()));
  return false;
}

void ItemHandler::End(IInteractable*) {
  if (Item* item = _item.Get()) {
    // Done before the manager calls ResetHold, which throws the body.
    if (Rigidbody* body = item->GetBody()) body->SetIsKinematic(false);
    item->OnDEEquip();
  }
  _item.Reset();
  if (GameObject* panel = _itemInfoPanel.Get()) panel->SetActive(false);
}

InteractableInfo ItemHandler::GetInfo(IInteractable* interactable) {
  auto* item = dynamic_cast<Item*>(interactable);
  const std::string name = item ? TranslateWord(item->ID) : std::string();
  return {.ShowText = true, .TextInfo = name + "<br> " + TranslateWord("pickup") + ": F"};
}

}  // namespace Rustwind
