#pragma once
// The supply button of the game scene: for a rewarded advertisement the player
// gets one loot object, drawn uniformly from every template of the button's
// collections and dropped in the air 3 m ahead of him. The button is shown
// only while an advertisement is ready; while none is, availability is asked
// again every 5 s of game time.
//
// Put the component on an object that stays active (the button's parent):
// `_targetGO` is hidden while no advertisement is ready, and a hidden host
// would stop the checks that bring it back.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Selectable.h"
#include "game/platform/IPlatformLayer.h"
#include "game/world/RCollection.h"

namespace Rustwind {

class RewardItem : public Engine::Component {
  RW_COMPONENT(RewardItem)
 public:
  static constexpr const char* kRewardId = "ITEM";
  static constexpr float kCheckInterval = 5.0f;  ///< game seconds between availability checks while unavailable
  static constexpr float kDropDistance = 3.0f;   ///< ahead of the player, along the camera's horizontal forward (m)
  static constexpr float kDropHeight = 2.0f;     ///< above the player's origin (m)

  // The button's action: asks for the advertisement when one is ready.
  void Click();
  // Reads the platform's readiness and shows or hides the button by it.
  void CheckAvailable();
  // Drops one random loot object ahead of the player. Returns it, or null
  // (logged) when there is no player, no camera or no template to draw from.
  Engine::GameObject* ApplyReward();
  // The platform's report of a finished advertisement.
  void OnAdReward(const std::string& reward);

  bool IsAvailable() const { return _isAvailable; }
  // For content built in code.
  void SetCollections(std::vector<const RCollection*> collections) { _collections = std::move(collections); }
  // Whether the reward handler waits on the platform's report.
  bool IsSubscribed() const { return _rewardLayer.Get() != nullptr; }

  // Where a drop appears: the vertical part of the camera's forward is
  // ignored and its horizontal length kept, so a steep look brings it closer.
  static Engine::Vec3 DropPosition(const Engine::Vec3& player, const Engine::Vec3& cameraForward);

  static void Reflect(Engine::FieldList<RewardItem>& f) {
    f.Add("_targetGO", &RewardItem::_targetGO);
    f.Add("_targetButton", &RewardItem::_targetButton);
    f.Add("_collections", &RewardItem::_collections);
    f.Add("_isAvailable", &RewardItem::_isAvailable);
    f.Add("_availableCheckTimer", &RewardItem::_availableCheckTimer);
  }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Unsubscribe();

  Engine::Ref<Engine::GameObject> _targetGO;  ///< the button's visible object; may be empty
  Engine::Ref<Engine::UI::Button> _targetButton;
  std::vector<const RCollection*> _collections;  ///< the loot the drop is drawn from
  bool _isAvailable = false;                     ///< last availability seen
  float _availableCheckTimer = 0;                ///< game seconds since the last check while unavailable

  Engine::Ref<Engine::UI::Button> _attachedButton;  ///< the button Click is attached to
  PlatformLayerRef _rewardLayer;                    ///< the layer the reward handler is on, while it is
};

}  // namespace Rustwind
