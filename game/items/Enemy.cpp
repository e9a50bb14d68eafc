/*
 * Runs a figure that turns toward the player while idle and chases him once provoked. Handlers for
 * damage, death, item pickups and the player's state change set _state, _isKilled and
 * _playerInCar, and Update reads these each frame to steer the agent and the animator. Awake joins
 * the events and OnDestroy leaves them. Death is final: _isKilled stops Update and makes the later
 * handlers return early.
 */
#include "game/items/Enemy.h"

#include <algorithm>

#include "game/input/PlayerInput.h"
#include "game/items/Item.h"
#include "game/platform/AnalyticsIntegration.h"
#include "game/player/FPSController.h"

namespace Rustwind {

using namespace Engine;

const int32_t Enemy::IsRunningHash = Animator::StringToHash("Is Running");
const int32_t Enemy::IsFiringHash = Animator::StringToHash("Is Firing");
const int32_t Enemy::DiedHash = Animator::StringToHash("Died");
const int32_t Enemy::HitHash = Animator::StringToHash("Hit");

namespace {

const char* StateName(Enemy::State s) {
  // The null pointer is never read; its type alone selects the name table.
  const std::string* name = RwEnumNames(static_cast<Enemy::State*>(nullptr)).NameOf(s);
  return name ? name->c_str() : "?";
}

// Turns from toward to by at most maxDegrees, landing on to when it is nearer.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = Math::Angle(from, to);
  // At 120 degrees per second and a 0.02 s frame the limit is 2.4 degrees, so with 60 degrees left
  // the slerp fraction is 0.04. Equal rotations return here, which keeps the division from meeting
  // a zero angle.
  if (angle <= maxDegrees || angle <= 0.0f) return to;
  return glm::slerp(from, to, maxDegrees / angle);
}

}  // namespace

void Enemy::Awake() {
  _agent = GetComponent<NavMeshAgent>();
  OnKill.Add(this, &Enemy::OnKilled);
  OnDamage.Add(this, &Enemy::OnDamaged);
  if (PlayerInput* input = PlayerInput::Instance()) {
    input->OnChangedState.Add(this, &Enemy::OnPlayerChangedState);
    // Kept so that OnDestroy leaves the same object that was joined here, whatever Instance()
    // returns by then.
    _playerInput = input;
  }
  Item::OnItemPickedUp.Add(this, &Enemy::OnItemPickedUp);
  RefreshPlayerInCar();
  // _state is a reflected field, but whatever it held before, the figure starts idle.
  _state = State::Idle;
}

void Enemy::OnEnable() {
  // The setup below runs once; enabling the figure again must not turn the ragdoll of a fallen one
  // back to kinematic.
  if (_firstEnableDone) return;
  _firstEnableDone = true;
  if (NavMeshAgent* agent = _agent.Get()) agent->SetEnabled(true);
  if (!_ragdoll) _ragdoll = GetComponentInChildren<CharacterRagdoll>();
  if (!_animator) _animator = GetComponentInChildren<Animator>();
  _controller = Player();
  if (CharacterRagdoll* ragdoll = _ragdoll.Get()) ragdoll->TurnOff();
  NavMeshAgent* agent = _agent.Get();
  if (agent && agent->IsOnNavMesh()) {
    if (FPSController* player = _controller.Get()) agent->SetDestination(player->GetTransform()->Position());
    SetAnimatorBool(IsRunningHash, false);
  }
}

void Enemy::OnDestroy() {
  OnKill.Remove(this, &Enemy::OnKilled);
  OnDamage.Remove(this, &Enemy::OnDamaged);
  if (PlayerInput* input = _playerInput.Get()) input->OnChangedState.Remove(this, &Enemy::OnPlayerChangedState);
  _playerInput.Reset();
  // This event is shared by all items rather than owned by one object, so a handler left on it
  // would outlive the figure.
  Item::OnItemPickedUp.Remove(this, &Enemy::OnItemPickedUp);
}

FPSController* Enemy::Player() {
  // Looked up again for as long as the reference is empty, so a player who appears later is still
  // found.
  if (!_controller)
    if (PlayerInput* input = PlayerInput::Instance()) _controller = input->Player();
  return _controller.Get();
}

void Enemy::RefreshPlayerInCar() {
  PlayerInput* input = PlayerInput::Instance();
  FPSController* player = input ? input->Player() : nullptr;
  _playerInCar = player && player->IsInCar;
}

void Enemy::OnPlayerChangedState() { RefreshPlayerInCar(); }

void Enemy::SetAnimatorBool(int32_t id, bool value) {
  if (Animator* animator = _animator.Get()) animator->SetBool(id, value);
}

void Enemy::Update() {
  if (_isKilled) return;
  // Without a player (between scenes) there is no one to face or chase.
  FPSController* player = Player();
  if (!player) return;
  Transform* self = GetTransform();
  const Vec3 playerPosition = player->GetTransform()->Position();
  const Vec3 position = self->Position();
  const float d = glm::distance(playerPosition, position);
  // With the default distances, a player 8 m away on foot is chased, but one in a car is not,
  // since 8 is under the 10 m limit.
  const bool shouldRun = _activationDistance > d && d > (_playerInCar ? kInCarCloseDistance : _closeDistance);
  NavMeshAgent* agent = _agent.Get();
  const bool onMesh = agent && agent->IsOnNavMesh();
  Log::Debug("dist: {} shouldRun: {} _playerInCar: {} _state: {} agent: {}", d, shouldRun ? "True" : "False",
             _playerInCar ? "True" : "False", StateName(_state), onMesh ? "True" : "False");

  if (_state == State::Aggressive) {
    // Its own position as destination halts the agent without the stopped flag, so the chase
    // resumes as soon as shouldRun is true again.
    if (onMesh) agent->SetDestination(shouldRun ? playerPosition : position);
    SetAnimatorBool(IsRunningHash, shouldRun);
    SetAnimatorBool(IsFiringHash, d < _closeDistance);
  } else {
    const Vec3 toPlayer = playerPosition - position;
    // Normalizing a vector of almost no length would give no usable direction, so the figure keeps
    // its rotation.
    if (glm::length(toPlayer) >= 0.00001f) {
      const Quat target = Math::LookRotation(glm::normalize(toPlayer));
      self->SetRotation(RotateTowards(self->Rotation(), target, _rotationSpeed * Time::DeltaTime()));
    }
    SetAnimatorBool(IsRunningHash, false);
    SetAnimatorBool(IsFiringHash, false);
    if (onMesh) agent->SetStopped(true);
  }
}

void Enemy::ChangeState(State state) {
  _state = state;
  // The idle branch of Update leaves the agent stopped; unless that is cleared here, new
  // destinations would not move it.
  if (state == State::Aggressive)
    if (NavMeshAgent* agent = _agent.Get()) agent->SetStopped(false);
}

void Enemy::OnItemPickedUp() {
  if (_isKilled || _state == State::Aggressive) return;
  FPSController* player = Player();
  if (!player) return;
  if (glm::distance(player->GetTransform()->Position(), GetTransform()->Position()) <= kItemProvokeDistance)
    ChangeState(State::Aggressive);
}

void Enemy::OnDamaged(float, float) {
  // A damage event that follows the kill must not play the hit reaction or restart the agent.
  if (_isKilled) return;
  if (Animator* animator = _animator.Get()) animator->SetTrigger(HitHash);
  ChangeState(State::Aggressive);
}

void Enemy::OnKilled(float) {
  // A dead enemy is killed once: further damaging writes change nothing here
  // (and do not count a second kill).
  if (_isKilled) return;
  if (CharacterRagdoll* ragdoll = _ragdoll.Get()) ragdoll->TurnOn();
  if (NavMeshAgent* agent = _agent.Get()) {
    // Stopped while still enabled and on the mesh; after that the agent is switched off so that it
    // no longer moves the body the ragdoll now controls.
    if (agent->IsOnNavMesh()) agent->SetStopped(true);
    agent->SetEnabled(false);
  }
  SetAnimatorBool(DiedHash, true);
  _isKilled = true;
  if (AnalyticsIntegration* analytics = AnalyticsIntegration::Instance()) analytics->SendEvent("killed enemy");
}

}  // namespace Rustwind
