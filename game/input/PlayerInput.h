#pragma once
// Hands every input record to the walking player and, while seated, to the
// car; owns getting into a car seat and out again.

#include "engine/core/Engine.h"
#include "game/core/SceneSingleton.h"
#include "game/input/InputState.h"

namespace Rustwind {

class FPSController;
class CarInteractable;
class CarControllerV2;

class PlayerInput : public SceneSingleton<PlayerInput> {
  RW_COMPONENT(PlayerInput)
 public:
  /// Raised after every seat change.
  Engine::Event<> OnChangedState;

  FPSController* Player() const;
  CarInteractable* CurrentSeat() const { return _currentCarInteractable.Get(); }
  // The car whose seat the player occupies, or null on foot.
  CarControllerV2* CurrentCar() const;

  /// Seats the player in the given seat, or with null takes him out of the car.
  void SetSeat(CarInteractable* interactable);
  bool CanHold() const { return !_currentCarInteractable; }
  bool CanDrag() const { return true; }
  // The receiver must be an engine component; when it is destroyed the
  // first-person controller of the loaded scenes takes its place again.
  void SetPlayerInputTarget(IInputProcess* controller) { _controller = controller; }

  /// Delay of the follow-ups of the seat sequences (hands, second placement).
  static constexpr float kSeatFollowUpDelay = 0.1f;

 protected:
  void Awake() override { Validate(); }
  void OnDestroy() override;

 private:
  void Validate();
  // Looks the walking player up again once the one we had is gone (a scene load).
  void Rebind(bool oncePerFrame = false) const;
  void OnInput(InputState state);
  void SetToSeat(CarInteractable* seat);
  void FreeFromSeat(CarInteractable* seat);

  // Weak: both read as empty once their scene is unloaded, and are looked up again.
  mutable Engine::Ref<IInputProcess> _controller;
  mutable Engine::Ref<FPSController> _fpsController;
  mutable int64_t _searchedFrame = -1;
  bool _initialized = false;
  Engine::Ref<CarInteractable> _currentCarInteractable;
  Engine::EventToken _inputToken = 0;
  Engine::Ref<Engine::Component> _subscribedManager;
};

}  // namespace Rustwind
