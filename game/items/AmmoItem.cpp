#include "game/items/AmmoItem.h"

#include <fmt/format.h>

#include "engine/physics/Collider.h"
#include "game/interaction/InteractionHandlers.h"
#include "game/items/Gun.h"
#include "game/items/Item.h"
#include "game/platform/AnalyticsIntegration.h"
#include "game/player/FPSController.h"

namespace Rustwind {

using namespace Engine;

void AmmoItem::Awake() {
  HintObject::Awake();
  UpdateHint();
}

void AmmoItem::UpdateHint() { SetHintText(fmt::format("{0} {1}", Ammo, TranslateWord("ammo"))); }

void AmmoItem::OnTriggerEnter(Collider* other) {
  if (Ammo == 0 || !other) return;
  Item* item = other->GetComponentInParent<Item>(true);
  if (!item || item->Type != ItemType::Weapon) return;
  Gun* gun = dynamic_cast<Gun*>(item->GetWeapon());
  if (!gun) return;
  gun->Ammo += Ammo;
  Ammo = 0;
  UpdateHint();
  gun->UpdateDisplay();
  if (AnalyticsIntegration* analytics = AnalyticsIntegration::Instance()) analytics->SendEvent(kCollectedEvent);
}

void AmmoItem::Interact() {
  FPSController* player = FPSController::Instance();
  if (player) player->Ammo += Ammo;
  // Emptied at once: the object lives until the end of the frame, and a gun
  // touching it meanwhile must not get the same cartridges again.
  Ammo = 0;
  OnInteract.Invoke(true);
  Destroy(GetGameObject());
}

}  // namespace Rustwind
