/*
 * Runs the player's interactions as a two-state loop. While nothing is active, Update casts the
 * aiming ray, and FindObject begins an interaction or lists what could be begun and fills the
 * prompt. Once the active list has entries, the ray rests and HandleActive passes the input to
 * their handlers until one reports that it is over, which ends them all together. Input arrives
 * through an event and stays in _currentInput until the next record replaces it.
 */
#include "game/interaction/InteractionManager.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/input/InputManager.h"
#include "game/interaction/HoldingInteraction.h"
#include "game/interaction/InteractionInfoManager.h"
#include "game/player/FPSController.h"
#include "game/player/Hand.h"

namespace Rustwind {

using namespace Engine;

void InteractionManager::Awake() {
  // A later handler of the same kind replaces an earlier one.
  for (IInteractableHandler* handler : GetGameObject()->GetComponentsInChildren<IInteractableHandler>(true)) {
    // A negative kind turns into a huge size_t, so the single upper bound check rejects it too.
    const auto kind = static_cast<size_t>(handler->Type());
    if (kind < kKinds) _interactableHandlers[kind] = handler;
  }
  _camera = Camera::Main();
  _controller = FindObjectOfType<FPSController>(true);
  _holdInteraction = HoldingInteraction::Instance();
  _infoManager = InteractionInfoManager::Instance();
  if (InputManager* input = InputManager::Instance()) {
    _input = input;
    // The callback captures this, so OnDestroy has to remove it with the token kept here.
    _inputToken = input->OnInputEvent.Add([this](InputState state) { _currentInput = state; });
  }
}

void InteractionManager::OnDestroy() {
  if (InputManager* input = _input.Get()) input->OnInputEvent.Remove(_inputToken);
}

IInteractableHandler* InteractionManager::HandlerFor(InteractableType type) const {
  const auto kind = static_cast<size_t>(type);
  return kind < kKinds ? _interactableHandlers[kind].Get() : nullptr;
}

InteractionInfoManager* InteractionManager::Prompt() const {
  if (InteractionInfoManager* prompt = _infoManager.Get()) return prompt;
  return InteractionInfoManager::Instance();
}

HoldingInteraction* InteractionManager::Holding() const {
  if (HoldingInteraction* holding = _holdInteraction.Get()) return holding;
  return HoldingInteraction::Instance();
}

void InteractionManager::Update() {
  if (!_camera) _camera = Camera::Main();  // a camera enabled after the manager
  if (!_camera) return;

  const bool wasHandling = _isHandling;
  // Taken before any work is done, so an interaction begun by FindObject below counts as handling
  // from the next Update on.
  _isHandling = !_activeInteractables.empty();
  // Cleared before the event, so listeners do not see both flags set.
  if (_isHandling) _isFoundAny = false;
  if (_isHandling != wasHandling) OnHandleStateChanged.Invoke();

  if (_isHandling) {
    HandleActive();
    return;
  }
  FindObject();
  const bool wasFound = _isFoundAny;
  _isFoundAny = !_foundInteractables.empty();
  if (_isFoundAny != wasFound) OnHandleStateChanged.Invoke();
}

void InteractionManager::RefreshHoldingItem() {
  _holdingItem.Reset();
  for (const InteractableStack& stack : _activeInteractables) {
    IInteractable* interactable = stack.Interactable.Get();
    if (interactable && interactable->InteractType() == InteractableType::Item) {
      _holdingItem = interactable;
      break;
    }
  }
  _isHoldingItem = static_cast<bool>(_holdingItem);
}

void InteractionManager::RideAlong(Transform* camera, Ray& ray) const {
  // Riding in a car, the view follows the car's interpolated pose while the
  // ray tests the simulated one, which runs up to a step ahead; the ray is
  // moved into the car's simulated frame so the controls are hit where they
  // are seen.
  const FPSController* controller = _controller.Get();
  const GameObject* self = controller ? controller->GetGameObject() : nullptr;
  // Walks up from the camera to the nearest non-kinematic body that is not on the player's own
  // object; without one the ray stays as it is.
  for (Transform* t = camera; t; t = t->Parent()) {
    Rigidbody* body = t->GetGameObject()->GetComponent<Rigidbody>();
    if (!body || body->IsKinematic() || t->GetGameObject() == self) continue;
    // The rotation from the drawn pose to the simulated one. With equal rotations, a car drawn at
    // x = 5 and simulated at x = 5.4 takes a ray origin of 5.5 to 5.4 + (5.5 - 5) = 5.9.
    const Quat turn = body->Rotation() * glm::inverse(t->Rotation());
    ray.origin = body->Position() + turn * (ray.origin - t->Position());
    ray.direction = turn * ray.direction;
    return;
  }
}

Collider* InteractionManager::FirstHit(const Vec3& origin, const Vec3& direction) const {
  RaycastHit hit;
  if (!Physics::Raycast(origin, direction, hit, _distance)) return nullptr;
  // The camera sits inside the player's own capsule, which some shapes report
  // as a hit at distance 0: the player looks through his own body.
  const FPSController* controller = _controller.Get();
  const Transform* self = controller ? controller->GetTransform() : nullptr;
  auto own = [self](const RaycastHit& h) { return self && h.collider && h.collider->GetTransform()->IsChildOf(self); };
  if (!own(hit)) return hit.collider.Get();
  // Needed only when the nearest hit is the player himself. The first foreign entry is taken, so
  // this counts on RaycastAll listing its hits from near to far.
  for (const RaycastHit& h : Physics::RaycastAll(origin, direction, _distance))
    if (!own(h)) return h.collider.Get();
  return nullptr;
}

void InteractionManager::FindObject() {
  Camera* camera = _camera.Get();
  Ray ray = camera->ScreenPointToRay(_currentInput.PrimaryPointer.ScreenPosition);
  RideAlong(camera->GetTransform(), ray);
  _foundInteractables.clear();
  InteractableInfo info;
  bool show = false;

  _candidates.clear();
  // Only the first collider counts, and only when tagged: its object's interactables, then each ancestor's.
  Collider* collider = FirstHit(ray.origin, ray.direction);
  if (collider && collider->CompareTag(kInteractableTag))
    for (GameObject* o = collider->GetGameObject(); o; o = o->ParentObject())
      for (auto& component : o->Components())
        if (auto* interactable = dynamic_cast<IInteractable*>(component.get())) _candidates.push_back(interactable);

  for (IInteractable* candidate : _candidates) {
    if (!candidate->Enabled()) continue;
    IInteractableHandler* handler = HandlerFor(candidate->InteractType());
    if (!handler || !handler->CanHandle(candidate)) continue;
    InteractableStack stack{candidate, handler};
    // The key that begins a carry also ends it, as SimpleHoldHandler shows. That works because
    // HandleUpdate first runs in the next Update, when the one-frame flag has passed; calling it
    // here would drop the object at once.
    if (handler->IsBeginInvoke(_currentInput)) {
      _activeInteractables.push_back(stack);
      handler->Begin(candidate);
      if (handler->IsHoldable()) {
        HoldingInteraction* holding = Holding();
        if (!candidate->HasBody()) {
          Log::Error("[InteractionManager] {} has no rigid body to hold", candidate->SceneObject()->Name());
          if (holding) holding->ResetHold();
          RefreshHoldingItem();
          return;  // the interaction stays active; its handler ends it
        }
        if (holding) holding->SetHold(candidate->GetBody());
      }
      // The front entry, not this candidate: several interactions can begin in one frame, and
      // HandleActive lets the hand follow the first.
      if (handler->UseHand()) ReachFor(_activeInteractables.front(), false);
      RefreshHoldingItem();
      if (handler->ShowInfoWhenHandle()) show = true;
    } else {
      _foundInteractables.push_back(stack);
      // Combine puts "<br>" between the texts even when one is empty, and info starts empty:
      // candidates "A" and "B" give "<br>A<br>B". The position below comes from the last candidate
      // that has a point target.
      info = info.Combine(handler->GetInfo(candidate));
      if (Transform* target = candidate->PointTarget()) _showInfoPosition = target->Position();
      show = true;
    }
  }
  UpdatePrompt(show, info);
}

void InteractionManager::HandleActive() {
  // The right hand follows the object of the first interaction while it runs.
  const InteractableStack& first = _activeInteractables.front();
  // Kept in a local because the list is already empty when the ending branch decides whether to
  // hide the hand.
  const bool reaching = first.Handler && first.Handler->UseHand();
  if (reaching) ReachFor(first, true);
  InteractableInfo info;
  bool show = false;
  HoldingInteraction* holding = Holding();
  for (size_t i = 0; i < _activeInteractables.size(); ++i) {
    InteractableStack& stack = _activeInteractables[i];
    IInteractableHandler* handler = stack.Handler.Get();
    const bool over = !handler || handler->HandleUpdate(_currentInput);
    if (over) {
      // All or nothing: every running interaction ends in this frame.
      const std::vector<InteractableStack> ending = std::move(_activeInteractables);
      // Emptied before the End calls, so code they run finds no active interactions in the
      // manager.
      _activeInteractables.clear();
      for (const InteractableStack& s : ending)
        if (IInteractableHandler* h = s.Handler.Get()) h->End(s.Interactable.Get());
      // Has to follow the End calls: ItemHandler makes its body non-kinematic there, and the throw
      // needs a body that physics moves.
      if (holding) holding->ResetHold();
      if (reaching)
        if (Hand* hand = RightHand()) hand->Hide();
      _holdingItem.Reset();
      _isHoldingItem = false;
      // IsHandling still reads true during this call; the next Update clears it and raises the
      // event again.
      OnHandleStateChanged.Invoke();
      show = false;
      break;
    }
    if (holding && holding->IsHolding()) {
      // Read after HandleUpdate, so hold values the handler changed in this frame reach the carry
      // without a frame's delay.
      holding->UpdateHold({handler->HoldSmoothDamp(), handler->HoldOffset()});
      IInteractable* interactable = stack.Interactable.Get();
      if (handler->ShowInfoWhenHandle()) info = info.Combine(handler->GetInfo(interactable));
      if (Transform* target = interactable ? interactable->PointTarget() : nullptr)
        _showInfoPosition = target->Position();
    }
    // Overwritten on each pass, so the last active interaction decides whether the prompt stays
    // up.
    show = handler->ShowInfoWhenHandle();
  }
  UpdatePrompt(show, info);
}

Hand* InteractionManager::RightHand() {
  if (!_controller) _controller = FPSController::Instance();  // a player made after the manager
  const FPSController* controller = _controller.Get();
  return controller ? controller->HandR() : nullptr;
}

void InteractionManager::ReachFor(const InteractableStack& stack, bool follow) {
  Hand* hand = RightHand();
  if (!hand) return;
  IInteractable* interactable = stack.Interactable.Get();
  Transform* point = interactable ? interactable->PointTarget() : nullptr;
  if (follow) {
    if (point) hand->SetTarget(point);
  } else {
    hand->Show();
    if (point) hand->SetTarget(point->Position());
  }
}

void InteractionManager::UpdatePrompt(bool show, const InteractableInfo& info) {
  InteractionInfoManager* prompt = Prompt();
  if (!prompt) return;
  prompt->SetTargetActiveState(show);
  // A running click or drag keeps the prompt up without refilling it: the
  // widget keeps the text and circle it showed while aiming.
  if (show && info.ShowText) prompt->UpdateInfo(info, _showInfoPosition);
}

}  // namespace Rustwind
