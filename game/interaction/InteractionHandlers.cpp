/*
 * Turns pointer and key state into clicks, drags and pickups, and builds the prompt texts. The
 * interaction manager asks IsBeginInvoke while a target is aimed at, then calls Begin, runs
 * HandleUpdate from the next frame on until it returns true, and finishes with End. The target is
 * kept between these calls and tested for null at each use, so an interaction whose target is gone
 * ends by itself.
 */
#include "game/interaction/InteractionHandlers.h"

#include <algorithm>

#include "game/input/InputManager.h"
#include "game/localization/LocalizationManager.h"
#include "game/platform/AnalyticsIntegration.h"

namespace Rustwind {

using namespace Engine;

std::string TranslateWord(std::string_view key) {
  LocalizationManager* words = LocalizationManager::Instance();
  return words ? words->Translate(key) : std::string();
}

bool ClickableHandler::HandleUpdate(const InputState&) {
  if (ClickableBase* clickable = _clickable.Get()) clickable->Click();
  return true;
}

InteractableInfo ClickableHandler::GetInfo(IInteractable* interactable) {
  auto* clickable = dynamic_cast<ClickableBase*>(interactable);
  const std::string hint = clickable ? TranslateWord(clickable->HintText()) : std::string();
  return {.ShowText = true, .TextInfo = TranslateWord("interact") + "<br>" + hint};
}

void DraggableHandler::Awake() {
  if (InputManager* input = InputManager::Instance()) {
    _input = input;
    _inputToken = input->OnInputEvent.Add([this](InputState state) { _inState = state; });
  }
}

void DraggableHandler::OnDestroy() {
  if (InputManager* input = _input.Get()) input->OnInputEvent.Remove(_inputToken);
}

bool DraggableHandler::IsBeginInvoke(const InputState& state) {
  const PointerState& p = state.PrimaryPointer;
  // A drag needs a press that was seen while aiming at a draggable; a button already held when the
  // aim arrives is rejected. Up is tested before down, so a release and a new press in one frame
  // still count as a valid press.
  if (p.IsUp) _isValid = false;
  if (p.IsDown) _isValid = true;
  else if (!_isValid) return false;
  return p.IsPressed && p.DragState() > _waitToStart;
}

bool DraggableHandler::HandleUpdate(const InputState& input) {
  DraggableBase* draggable = _draggable.Get();
  if (!draggable || input.PrimaryPointer.IsUp) return true;
  // The first frame's movement goes to BeginDrag and then to OnDrag as well.
  if (!_isStarted) {
    _isStarted = true;
    draggable->BeginDrag(input.PrimaryPointer.Delta);
  }
  draggable->OnDrag(input.PrimaryPointer.Delta);
  return false;
}

void DraggableHandler::End(IInteractable*) {
  if (DraggableBase* draggable = _draggable.Get()) draggable->EndDrag();
  _isStarted = false;
  _draggable.Reset();
  _isValid = false;
}

InteractableInfo DraggableHandler::GetInfo(IInteractable*) {
  const PointerState& p = _inState.PrimaryPointer;
  // With _waitToStart at 0.3, a drag state of 0.15 fills half the circle. The 0.01 floor prevents
  // a division by zero when the wait is zero.
  return {.ShowText = true,
          .TextInfo = TranslateWord("hold"),
          .ShowProgress = _isValid && p.IsPressed,
          .Progress = std::clamp(p.DragState() / std::max(_waitToStart, 0.01f), 0.0f, 1.0f)};
}

void SimpleHoldHandler::Begin(IInteractable* interactable) {
  _item = dynamic_cast<HoldableObject*>(interactable);
  HoldableObject* item = _item.Get();
  if (!item || item->OnTakeEventName().empty()) return;
  if (AnalyticsIntegration* analytics = AnalyticsIntegration::Instance()) analytics->SendEvent(item->OnTakeEventName());
}

InteractableInfo SimpleHoldHandler::GetInfo(IInteractable* interactable) {
  GameObject* go = interactable ? interactable->SceneObject() : nullptr;
  const std::string name = go ? TranslateWord(go->Name()) : std::string();
  return {.ShowText = true, .TextInfo = name + "<br> " + TranslateWord("Pickup") + ": F"};
}

InteractableInfo HintIntegration::GetInfo(IInteractable* interactable) {
  auto* hint = dynamic_cast<HintObject*>(interactable);
  return {.ShowText = true, .TextInfo = hint ? hint->HintText() : std::string()};
}

}  // namespace Rustwind
