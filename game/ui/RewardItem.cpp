#include "game/ui/RewardItem.h"

#include "engine/core/Random.h"
#include "game/platform/AnalyticsIntegration.h"
#include "game/platform/PlatformIntegration.h"
#include "game/player/FPSController.h"

namespace Rustwind {

using namespace Engine;

namespace {
void SendEvent(const char* event) {
  if (AnalyticsIntegration* analytics = AnalyticsIntegration::Instance()) analytics->SendEvent(event);
}
}  // namespace

Vec3 RewardItem::DropPosition(const Vec3& player, const Vec3& cameraForward) {
  return player + Vec3(kDropDistance * cameraForward.x, kDropHeight, kDropDistance * cameraForward.z);
}

void RewardItem::Awake() {
  CheckAvailable();
  if (UI::Button* button = _targetButton.Get()) {
    button->onClick.Add(this, &RewardItem::Click);
    _attachedButton = button;
  }
}

void RewardItem::OnDestroy() {
  // The layer may outlive this scene's objects, and a report for a destroyed handler would land on freed memory.
  Unsubscribe();
  if (UI::Button* button = _attachedButton.Get()) button->onClick.Remove(this, &RewardItem::Click);
  _attachedButton.Reset();
}

void RewardItem::Update() {
  if (_isAvailable) return;
  _availableCheckTimer += Time::DeltaTime();
  if (_availableCheckTimer > kCheckInterval) {
    _availableCheckTimer = 0;
    CheckAvailable();
  }
}

void RewardItem::CheckAvailable() {
  IPlatformLayer* layer = PlatformIntegration::Current();
  _isAvailable = layer && layer->RewardedAvailable();
  if (GameObject* target = _targetGO.Get()) target->SetActive(_isAvailable);
}

void RewardItem::Click() {
  SendEvent("pressed_supply_button");
  IPlatformLayer* layer = PlatformIntegration::Current();
  if (!layer || !layer->RewardedAvailable()) {
    // The button outlived its advertisement (one closed early leaves it up): hide it until the next check finds one.
    CheckAvailable();
    return;
  }
  // An advertisement closed early leaves the handler waiting; it waits once,
  // so the next reward drops one object, not one per click.
  if (_rewardLayer.Get() != layer) {
    Unsubscribe();
    layer->OnAdReward.Add(this, &RewardItem::OnAdReward);
    _rewardLayer = PlatformLayerRef(layer);
  }
  layer->RewardShow(kRewardId);
  SendEvent("reward_ad_supply_shown");
}

void RewardItem::Unsubscribe() {
  if (IPlatformLayer* layer = _rewardLayer.Get()) layer->OnAdReward.Remove(this, &RewardItem::OnAdReward);
  _rewardLayer.Reset();
}

void RewardItem::OnAdReward(const std::string& reward) {
  Unsubscribe();
  if (reward == kRewardId) ApplyReward();
  CheckAvailable();
}

GameObject* RewardItem::ApplyReward() {
  // Every template of every collection, in order; one listed twice counts twice.
  std::vector<const GameObject*> templates;
  for (const RCollection* collection : _collections) {
    if (!collection) continue;
    for (const Ref<RObject>& object : collection->RObjects)
      if (const RObject* o = object.Get()) templates.push_back(o->GetGameObject());
  }
  if (templates.empty()) {
    Log::Error("[RewardItem] the supply collections hold no loot template: nothing is dropped");
    return nullptr;
  }
  FPSController* player = FPSController::Instance();
  Camera* camera = player ? player->Camera() : nullptr;
  if (!camera) {
    Log::Error("[RewardItem] no player camera to drop the supplies in front of: nothing is dropped");
    return nullptr;
  }
  const GameObject* pick = templates[static_cast<size_t>(Random::Range(0, static_cast<int>(templates.size())))];
  const Vec3 at = DropPosition(player->GetGameObject()->GetTransform()->Position(),
                               camera->GetGameObject()->GetTransform()->Forward());
  return Instantiate(pick, at, Math::Identity());
}

}  // namespace Rustwind
