#pragma once
// Items in the hand: the interaction key takes one and lets it go again, Use
// eats or applies food and medical kits, Fire shoots a carried weapon, which
// is kept pointing along the view.

#include "engine/core/Engine.h"
#include "engine/ui/ITextLabel.h"
#include "game/interaction/HoldHandlerBase.h"
#include "game/interaction/HoldingInteraction.h"

namespace Rustwind {

class FPSController;
class Item;

class ItemHandler : public Engine::Component, public HoldHandlerBase {
  RW_COMPONENT(ItemHandler)
 public:
  void Begin(IInteractable* interactable) override;
  bool HandleUpdate(const InputState& input) override;
  void End(IInteractable* interactable) override;
  InteractableInfo GetInfo(IInteractable* interactable) override;
  InteractableType Type() const override { return InteractableType::Item; }
  bool ShowInfoWhenHandle() const override { return false; }

  Item* Current() const;
  // The panel line shown while the item is carried.
  static std::string PanelText(const Item& item);

  static void Reflect(Engine::FieldList<ItemHandler>& f) {
    f.Add("_itemInfoText", &ItemHandler::_itemInfoText);
    f.Add("_itemInfoPanel", &ItemHandler::_itemInfoPanel);
    f.Add("_holdSmoothDamp", &ItemHandler::_holdSmoothDamp);
    f.Add("_holdOffset", &ItemHandler::_holdOffset);
    f.Add("_defaultSetting", &ItemHandler::_defaultSetting);
    f.Add("_weaponSetting", &ItemHandler::_weaponSetting);
  }

 protected:
  void Awake() override;

 private:
  Engine::Ref<Engine::UI::ITextLabel> _itemInfoText;
  Engine::Ref<Engine::GameObject> _itemInfoPanel;
  ItemHoldingSettings _defaultSetting;
  ItemHoldingSettings _weaponSetting;
  ItemHoldingSettings _current;
  Engine::Ref<Item> _item;
  Engine::Ref<FPSController> _controller;
};

}  // namespace Rustwind
