#pragma once
// A loose object the player takes into the hand and uses: food, a medical kit
// or a weapon. While in the hand its colliders are triggers, so the carried
// object does not push the world around; they get their own flags back when
// it is let go.

#include <stack>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/interaction/IInteractable.h"
#include "game/core/SaveIndex.h"
#include "game/items/ISaveIdentity.h"
#include "game/items/ItemType.h"
#include "game/items/Weapon.h"
#include "game/persistence/ISaveObject.h"
#include "game/persistence/SavesYG.h"

namespace Rustwind {

struct ColliderStateData {
  bool State = false;  ///< the trigger flag before equipping
  Engine::Ref<Engine::Collider> Collider;
};

class Item : public InteractableComponent, public ISaveObject<YG::ItemData> {
  RW_COMPONENT(Item)
 public:
  // Raised whenever any item is newly taken into the hand (enemies nearby wake up).
  static inline Engine::Event<> OnItemPickedUp;

  std::string ID;  ///< localisation key of the display name
  ItemType Type = ItemType::None;
  int32_t IntValue = 0;  ///< food points for Food, health points for Heal

  InteractableType InteractType() const override { return InteractableType::Item; }
  Engine::Transform* PointTarget() const override { return _customTarget.Get(); }
  bool HasBody() const override { return static_cast<bool>(_body); }
  Engine::Rigidbody* GetBody() const override { return _body.Get(); }

  Weapon* GetWeapon() const { return _weapon.Get(); }
  bool IsEquipped() const { return _isEquiped; }
  bool CanUse() const { return Type == ItemType::Weapon || Type == ItemType::Food || Type == ItemType::Heal; }
  // Applies the item; true when it was consumed (its object is then destroyed).
  bool Use();
  void Fire();
  virtual void OnEquip();
  virtual void OnDEEquip();

  YG::ItemData GetData() override;
  void SetData(const YG::ItemData& data) override;

  // The template name an object name stands for: every "(Clone)" and "_saved" removed.
  static std::string TemplateName(std::string_view objectName);
  // TemplateName of this item's object, worked out again only when the object is renamed.
  const std::string& SavedTemplateName();

  static void Reflect(Engine::FieldList<Item>& f) {
    f.Add("ID", &Item::ID);
    f.Add("Type", &Item::Type);
    f.Add("IntValue", &Item::IntValue);
    f.Add("_customTarget", &Item::_customTarget);
  }

 protected:
  void Awake() override;
  void OnDestroy() override;

  Engine::Ref<Weapon> _weapon;
  Engine::Ref<Engine::Rigidbody> _body;
  Engine::Ref<Engine::Transform> _customTarget;
  std::stack<ColliderStateData> _colliderStates;
  bool _isEquiped = false;

 private:
  friend class SaveIndex;
  size_t _saveIndexSlot = 0;
  std::string _templateNameOf;  // the object name _templateName was made from
  std::string _templateName;
};

}  // namespace Rustwind
