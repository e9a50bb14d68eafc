/*
 * Carries a loose item between the world, the hand and the save. Awake finds its parts and enters
 * it in SaveIndex, which OnDestroy leaves again. OnEquip stacks the collider flags that OnDEEquip
 * puts back, with _isEquiped keeping the two in turn. Use acts by Type and reports whether the
 * item was consumed.
 */
#include "game/items/Item.h"

#include "game/input/PlayerInput.h"
#include "game/platform/AnalyticsIntegration.h"
#include "game/player/FPSController.h"

namespace Rustwind {

using namespace Engine;

namespace {

void Send(const char* event) {
  if (AnalyticsIntegration* analytics = AnalyticsIntegration::Instance()) analytics->SendEvent(event);
}

FPSController* ThePlayer() {
  PlayerInput* input = PlayerInput::Instance();
  return input ? input->Player() : nullptr;
}

}  // namespace

void Item::Awake() {
  if (!_customTarget) _customTarget = FindPointTarget(this);
  // Looked up for weapons only, so _weapon stays empty for other types; equipping and Fire
  // therefore test it for null.
  if (Type == ItemType::Weapon) _weapon = GetComponent<Weapon>();
  _body = GetComponentInParent<Rigidbody>(true);
  InitializeTag();
  SaveIndex::Enter(this);
}

void Item::OnDestroy() { SaveIndex::Leave(this); }

void Item::OnEquip() {
  if (Weapon* weapon = _weapon.Get()) weapon->OnEquip();
  if (_isEquiped) {
    Log::Warning("Already equiped!");
    return;
  }
  // Raised past the guard, so a repeated call stays silent. Listeners run while _isEquiped is
  // still false and the colliders are unchanged.
  OnItemPickedUp.Invoke();
  for (Collider* collider : GetGameObject()->GetComponentsInChildren<Collider>(false)) {
    // The flag must be saved before the next line overwrites it, or every collider would come back
    // as a trigger.
    _colliderStates.push({collider->IsTrigger(), collider});
    collider->SetIsTrigger(true);
  }
  _isEquiped = true;
  if (Type == ItemType::Food) Send("food collected");
  else if (Type == ItemType::Weapon) Send("pistol collected");
}

void Item::OnDEEquip() {
  if (Weapon* weapon = _weapon.Get()) weapon->OnDequip();
  if (!_isEquiped) {
    Log::Warning("Already dequiped!");
    return;
  }
  while (!_colliderStates.empty()) {
    const ColliderStateData& saved = _colliderStates.top();
    if (Collider* collider = saved.Collider.Get()) collider->SetIsTrigger(saved.State);
    _colliderStates.pop();
  }
  _isEquiped = false;
}

bool Item::Use() {
  switch (Type) {
    case ItemType::Weapon: Fire(); return false;
    case ItemType::Food:
      // With no player the points go nowhere, but the item is still consumed. Food 90 with
      // IntValue 25 is clamped from 115 to 100.
      if (FPSController* player = ThePlayer())
        player->SetFood(Math::Clamp(player->Food() + static_cast<float>(IntValue), 0, 100));
      Send("used_food");
      Destroy(GetGameObject());  // may be immediate: nothing of this item is touched after it
      return true;
    case ItemType::Heal:
      if (FPSController* player = ThePlayer())
        player->SetHealth(Math::Clamp(player->Health() + static_cast<float>(IntValue), 0, 100));
      Destroy(GetGameObject());
      return true;
    case ItemType::None: Destroy(GetGameObject()); return true;
  }
  // A value outside the enumeration is a content error: reported, nothing consumed.
  Log::Error("[Item] {}: unknown item type {}", GetGameObject()->Name(), static_cast<int32_t>(Type));
  return false;
}

void Item::Fire() {
  Weapon* weapon = _weapon.Get();
  if (!weapon) {  // a content error; reported instead of taking the frame down
    Log::Error("[Item] {} has no Weapon component", GetGameObject()->Name());
    return;
  }
  // Between shots this leaves quietly, so the event below counts shots fired, not attempts.
  if (!weapon->CanFire()) return;
  weapon->Fire();
  Send("used pistol");
}

std::string Item::TemplateName(std::string_view objectName) {
  std::string name(objectName);
  // The search resumes where a mark was cut out, so adjacent marks go too:
  // "Can(Clone)(Clone)_saved" becomes "Can_saved", then "Can".
  for (std::string_view mark : {std::string_view("(Clone)"), std::string_view("_saved")})
    for (size_t at = name.find(mark); at != std::string::npos; at = name.find(mark, at)) name.erase(at, mark.size());
  return name;
}

const std::string& Item::SavedTemplateName() {
  const std::string& name = GetGameObject()->Name();
  if (name != _templateNameOf) {
    _templateNameOf = name;
    _templateName = TemplateName(name);
  }
  return _templateName;
}

YG::ItemData Item::GetData() {
  YG::ItemData data;
  data.ID = SavedTemplateName();
  data.ObjectData.Position = GetTransform()->Position();
  data.ObjectData.Rotation = GetTransform()->Rotation();
  // The first component that is an ISaveIdentity decides; without one, SaveOnlyPos and UniqueID
  // keep the record's defaults.
  for (auto& component : GetGameObject()->Components())
    if (auto* identity = dynamic_cast<const ISaveIdentity*>(component.get())) {
      data.SaveOnlyPos = identity->SaveOnlyPosition();
      data.UniqueID = identity->UniqueID();
      break;
    }
  return data;
}

void Item::SetData(const YG::ItemData& data) {
  GetTransform()->SetPositionAndRotation(data.ObjectData.Position, data.ObjectData.Rotation);
}

}  // namespace Rustwind
