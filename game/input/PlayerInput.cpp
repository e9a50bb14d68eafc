#include "game/input/PlayerInput.h"

#include <stdexcept>

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/DuneUtils.h"
#include "game/input/InputManager.h"
#include "game/player/FPSController.h"
#include "game/player/Hand.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarInteractable.h"

namespace Rustwind {

using namespace Engine;

namespace {
// The car's id for the seat log lines, which a scripted run reads.
std::string CarLabel(const CarControllerV2* car) { return car ? car->UniqueId() : std::string("(no car)"); }
}  // namespace

FPSController* PlayerInput::Player() const {
  Rebind();
  return _fpsController.Get();
}

CarControllerV2* PlayerInput::CurrentCar() const {
  CarInteractable* seat = _currentCarInteractable.Get();
  return seat ? seat->Car() : nullptr;
}

void PlayerInput::Validate() {
  // Awake and SetSeat both come here; the flag keeps a second call from subscribing again, which
  // would deliver every record twice.
  if (_initialized) return;
  _initialized = true;
  Rebind();
  if (InputManager* manager = InputManager::Instance()) {
    _inputToken = manager->OnInputEvent.Add([this](InputState s) { OnInput(s); });
    _subscribedManager = manager;
  }
}

void PlayerInput::Rebind(bool oncePerFrame) const {
  if (_fpsController && _controller) return;
  if (!_fpsController) {
    // Each frame's input would search a scene without a player again: once a frame is enough.
    if (oncePerFrame && _searchedFrame == Time::FrameCount()) return;
    _searchedFrame = Time::FrameCount();
    // Sorting by instance id makes the pick repeatable when several controllers are loaded;
    // inactive ones count too.
    auto all = FindObjectsOfType<FPSController>({.includeInactive = true, .sortByInstanceId = true});
    if (all.empty()) return;
    _fpsController = all.front();
  }
  // Only an empty slot is filled, so a target set through SetPlayerInputTarget stays in place for
  // as long as it lives.
  if (!_controller) _controller = _fpsController.Get();
}

void PlayerInput::OnDestroy() {
  // The token belongs to the manager that issued it, so that one is used rather than the current
  // Instance(); if it is already gone, there is nothing to remove.
  if (auto* manager = dynamic_cast<InputManager*>(_subscribedManager.Get())) manager->OnInputEvent.Remove(_inputToken);
}

void PlayerInput::OnInput(InputState state) {
  Rebind(true);
  if (IInputProcess* controller = _controller.Get()) controller->HandleInput(state);
  // E also eats and uses on foot: only a seated player leaves a seat with it.
  if (state.QuitCar && _currentCarInteractable) SetSeat(nullptr);
  if (CarInteractable* seat = _currentCarInteractable.Get())
    if (CarControllerV2* car = seat->Car()) car->HandleInput(state);
}

void PlayerInput::SetSeat(CarInteractable* interactable) {
  try {
    if (!interactable) throw std::invalid_argument("no seat was given");
    const Vec3 p = interactable->GetTransform()->Position();
    Log::Info("[PlayerInput] SetSeat called on {0} at ({1:.2f}, {2:.2f}, {3:.2f})",
              interactable->GetGameObject()->Name(), p.x, p.y, p.z);
  } catch (const std::exception& e) {
    Log::Error(std::string("[PlayerInput] Error in SetSeat: ") + e.what());
  }
  Validate();
  CarInteractable* current = _currentCarInteractable.Get();
  if (interactable == current) return;
  if (!interactable) {
    FreeFromSeat(current);
    _currentCarInteractable = nullptr;
    return;
  }
  // Straight from one car's seat into another's: the first car lets go of
  // its driver's last record, or it would drive on by itself.
  if (current) {
    CarControllerV2* left = current->Car();
    if (left && left != interactable->Car()) left->HandleInput(InputState{});
    if (FPSController* player = Player()) player->ClearIgnore();
  }
  _currentCarInteractable = interactable;
  SetToSeat(interactable);
}

void PlayerInput::SetToSeat(CarInteractable* seatInteractable) {
  FPSController* player = Player();
  if (!player) return;
  Transform* seat = seatInteractable->Info().SeatPlacement.Get();
  CarControllerV2* car = seatInteractable->Car();
  if (Rigidbody* body = player->Body()) {
    body->SetIsKinematic(true);
    body->SetVelocity(Vec3(0));
    body->SetAngularVelocity(Vec3(0));
  }
  Transform* t = player->GetTransform();
  t->SetParent(seat, false);
  t->SetLocalPosition(Vec3(0));
  t->SetLocalRotation(Math::Identity());
  player->IsInCar = true;
  if (Rigidbody* body = player->Body()) body->SetInterpolation(RigidbodyInterpolation::None);
  if (car) player->AddIgnore(car->GetColliders());
  // The hands take the wheel a moment later, unless he has left that seat by then:
  // arms stretched from a walking player to a car's wheel would hang in the air.
  Ref<CarInteractable> seatRef(seatInteractable);
  Ref<FPSController> playerRef(player);
  Ref<CarControllerV2> carRef(car);
  DuneUtils::Invoke(
      this,
      [this, seatRef, playerRef, carRef] {
        FPSController* p = playerRef.Get();
        CarControllerV2* c = carRef.Get();
        if (!p || !c || !seatRef || CurrentSeat() != seatRef.Get()) return;
        const SteeringVisualSettings& wheel = c->SVisualSettings();
        auto grip = [](Hand* hand, Transform* target) {
          if (!hand || !target) return;  // a car without grips leaves the hand as it is
          hand->SetTarget(target);
          hand->Show();
        };
        grip(p->HandR(), wheel.HandRTarget.Get());
        grip(p->HandL(), wheel.HandLTarget.Get());
      },
      kSeatFollowUpDelay);
  player->SetCar(car);
  Log::Info("[PlayerInput] Entered car {}", CarLabel(car));
  OnChangedState.Invoke();
}

void PlayerInput::FreeFromSeat(CarInteractable* seatInteractable) {
  FPSController* player = Player();
  if (!player || !seatInteractable) return;
  Ref<Transform> quit = seatInteractable->Info().QuitPlacement;
  CarControllerV2* car = seatInteractable->Car();
  if (Rigidbody* body = player->Body()) {
    body->SetIsKinematic(false);
    body->SetVelocity(Vec3(0));
    body->SetAngularVelocity(Vec3(0));
  }
  Transform* t = player->GetTransform();
  t->SetParent(nullptr);
  if (quit) t->SetPositionAndRotation(quit->Position(), quit->Rotation());
  player->IsInCar = false;
  if (car) car->HandleInput(InputState{});
  if (Rigidbody* body = player->Body()) body->SetInterpolation(RigidbodyInterpolation::Interpolate);
  Ref<FPSController> playerRef(player);
  DuneUtils::Invoke(
      this,
      [this, playerRef, quit] {
        FPSController* p = playerRef.Get();
        // Seated again within the delay: he stays on that seat.
        if (!p || !quit || CurrentSeat()) return;
        p->GetTransform()->SetPositionAndRotation(quit->Position(), quit->Rotation());
        if (Rigidbody* body = p->Body()) {
          body->SetPosition(quit->Position());
          body->MovePosition(quit->Position());
        }
      },
      kSeatFollowUpDelay);
  player->ClearIgnore();
  if (Hand* right = player->HandR()) right->Hide();
  if (Hand* left = player->HandL()) left->Hide();
  player->SetCar(nullptr);
  Log::Info("[PlayerInput] Left car {}", CarLabel(car));
  OnChangedState.Invoke();
}

}  // namespace Rustwind
