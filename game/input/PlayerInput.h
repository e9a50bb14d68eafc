#pragma once
// Hands every input record to the walking player and, while seated, to the
// car; owns getting into a car seat and out again.

#include "engine/core/Engine.h"
#include "game/core/SceneSingleton.h"
#include "game/input/InputState.h"

namespace Rustwind {

class FPSController;
class CarInteractable;

class PlayerInput : public SceneSingleton<PlayerInput> {
  RW_COMPONENT(PlayerInput)
 public:
  /// Raised after every seat change.
  Engine::Event<> OnChangedState;

  FPSController* Player() const;
  CarInteractable* CurrentSeat() const { return _currentCarInteractable.Get(); }

  /// Seats the player in the given seat, or with null takes him out of the car.
  void SetSeat(CarInteractable* interactable);
  bool CanHold() const { return !_currentCarInteractable; }
  bool CanDrag() const { return true; }
  void SetPlayerInputTarget(IInputProcess* controller) { _controller = controller; }

  /// Delay of the follow-ups of the seat sequences (hands, second placement).
  static constexpr float kSeatFollowUpDelay = 0.1f;

 protected:
  void Awake() override { Validate(); }
  void OnDestroy() override;

 private:
  void Validate();
  void OnInput(InputState state);
  void SetToSeat(CarInteractable* seat);
  void FreeFromSeat(CarInteractable* seat);

  IInputProcess* _controller = nullptr;
  Engine::Ref<FPSController> _fpsController;
  bool _initialized = false;
  Engine::Ref<CarInteractable> _currentCarInteractable;
  Engine::EventToken _inputToken = 0;
  Engine::Ref<Engine::Component> _subscribedManager;
};

}  // namespace Rustwind
