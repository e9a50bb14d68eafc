#pragma once
// Drains and refills the player's vitals over time: food falls steadily, an
// empty stomach costs health, a well-fed player heals, sprinting costs stamina
// and resting restores it.

#include <functional>

#include "engine/core/Engine.h"

namespace Rustwind {

class FPSController;

class PlayerStateController : public Engine::Component {
  RW_COMPONENT(PlayerStateController)
 public:
  float FoodReduce = 0.5f;  ///< food per second, always
  float HealthReduce = 5;   ///< health per second while food is at or below 0.01
  float HealthHeal = 10;    ///< health per second while food is at or above FoodHealRequire
  float FoodHealRequire = 70;
  float StaminaAdd = 10;     ///< stamina per second while not sprinting
  float StaminaReduce = 20;  ///< stamina per second while sprinting

  // Refreshes the vitals display; set by the display, empty until it exists.
  static inline std::function<void()> UpdateUIHook;

  static void Reflect(Engine::FieldList<PlayerStateController>& f);

  // True from the first frame hunger costs health until the player eats again.
  bool IsStarving() const { return _starving; }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void FetchPlayer();

  Engine::Ref<FPSController> _player;
  bool _lastIsSprinting = false;
  bool _fetched = false;
  bool _starving = false;
};

}  // namespace Rustwind
