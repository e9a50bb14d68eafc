#pragma once
// A figure by the road: idle until provoked, then it chases the player over
// the navigation mesh. Killed, it falls as a ragdoll.
//
// It stands idle turning to face the player until it is shot or the player
// takes an item into the hand within 20 m; from then on it is aggressive for
// good: it runs at the player while he is nearer than the activation
// distance (and, in a car, farther than 10 m) and plays its firing animation
// when close. Its firing never hurts the player.

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/items/CharacterRagdoll.h"
#include "game/player/IHealth.h"

namespace Rustwind {

class FPSController;
class PlayerInput;

class Enemy : public Engine::Component, public IHealth {
  RW_COMPONENT(Enemy)
 public:
  enum class State : int32_t { Idle = 0, Aggressive = 1 };

  static constexpr float kKillThreshold = 0.1f;
  static constexpr float kItemProvokeDistance = 20.0f;  ///< an item picked up this near (m) provokes
  static constexpr float kInCarCloseDistance = 10.0f;   ///< nearer than this (m) a seated player is not chased

  // Animator parameter ids, computed once for the process.
  static const int32_t IsRunningHash;
  static const int32_t IsFiringHash;
  static const int32_t DiedHash;
  static const int32_t HitHash;

  static void Reflect(Engine::FieldList<Enemy>& f) {
    f.Add("_rotationSpeed", &Enemy::_rotationSpeed);
    f.Add("_state", &Enemy::_state);
    f.Add("_agent", &Enemy::_agent);
    f.Add("_activationDistance", &Enemy::_activationDistance);
    f.Add("_closeDistance", &Enemy::_closeDistance);
    f.Add("_ragdoll", &Enemy::_ragdoll);
    f.Add("_animator", &Enemy::_animator);
    f.Add("_health", &Enemy::_health);
  }

  bool IsKilled() const { return _isKilled; }
  float Health() const override { return _health; }
  void SetHealth(float value) override { WriteHealth(_health, value, kKillThreshold); }

  State CurrentState() const { return _state; }
  bool PlayerInCar() const { return _playerInCar; }
  Engine::NavMeshAgent* Agent() const { return _agent.Get(); }
  Engine::Animator* GetAnimator() const { return _animator.Get(); }
  CharacterRagdoll* Ragdoll() const { return _ragdoll.Get(); }

  // Becomes aggressive (there is no way back to idle).
  void ChangeState(State state);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void RefreshPlayerInCar();
  void OnPlayerChangedState();
  void OnItemPickedUp();
  void OnDamaged(float resultHealth, float value);
  void OnKilled(float resultHealth);
  FPSController* Player();
  void SetAnimatorBool(int32_t id, bool value);

  float _rotationSpeed = 120.0f;  ///< degrees per second of turning while idle
  State _state = State::Idle;
  Engine::Ref<Engine::NavMeshAgent> _agent;
  Engine::Ref<FPSController> _controller;
  float _activationDistance = 30.0f;  ///< m: chased only while nearer
  float _closeDistance = 0.1f;        ///< m: nearer than this it stops and fires
  Engine::Ref<CharacterRagdoll> _ragdoll;
  Engine::Ref<Engine::Animator> _animator;
  bool _isKilled = false;
  bool _playerInCar = false;
  float _health = 50.0f;

  bool _firstEnableDone = false;
  Engine::Ref<PlayerInput> _playerInput;  ///< whose OnChangedState we joined
};

RW_ENUM_NAMES(Enemy::State, Idle, Aggressive)

}  // namespace Rustwind
