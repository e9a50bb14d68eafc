#pragma once
// The handlers of the interactables that are not items or car parts: clicks,
// drags, carried objects and hints. Each lives on the interaction manager's
// object or below it and keeps its interactable from Begin to End.

#include "engine/core/Engine.h"
#include "game/interaction/ClickableBase.h"
#include "game/interaction/DraggableBase.h"
#include "game/interaction/HoldHandlerBase.h"
#include "game/interaction/HoldableObject.h"
#include "game/interaction/IInteractable.h"

namespace Rustwind {

class InputManager;

// The word for key in the player's language; empty without a word table.
std::string TranslateWord(std::string_view key);

// Switches and buttons: a click (or the interaction key) begins, the next frame clicks.
class ClickableHandler : public Engine::Component, public IInteractableHandler {
  RW_COMPONENT(ClickableHandler)
 public:
  void Begin(IInteractable* interactable) override { _clickable = dynamic_cast<ClickableBase*>(interactable); }
  bool HandleUpdate(const InputState& input) override;
  void End(IInteractable*) override { _clickable.Reset(); }
  InteractableInfo GetInfo(IInteractable* interactable) override;
  InteractableType Type() const override { return InteractableType::InteractionClick; }
  bool IsBeginInvoke(const InputState& state) override { return state.PrimaryPointer.IsClicked || state.Interaction1; }
  bool IsHoldable() const override { return false; }
  Engine::Vec3 HoldOffset() const override { return Engine::Vec3(0); }
  float HoldSmoothDamp() const override { return 0; }
  bool ShowInfoWhenHandle() const override { return true; }
  bool UseHand() const override { return false; }
  static void Reflect(Engine::FieldList<ClickableHandler>&) {}

 private:
  Engine::Ref<ClickableBase> _clickable;
};

// Lids, doors and levers: a press held on them for more than _waitToStart drags them.
class DraggableHandler : public Engine::Component, public IInteractableHandler {
  RW_COMPONENT(DraggableHandler)
 public:
  void Begin(IInteractable* interactable) override { _draggable = dynamic_cast<DraggableBase*>(interactable); }
  bool HandleUpdate(const InputState& input) override;
  void End(IInteractable* interactable) override;
  InteractableInfo GetInfo(IInteractable* interactable) override;
  InteractableType Type() const override { return InteractableType::Draggable; }
  bool IsBeginInvoke(const InputState& state) override;
  bool IsHoldable() const override { return false; }
  Engine::Vec3 HoldOffset() const override { return Engine::Vec3(0); }
  float HoldSmoothDamp() const override { return 0; }
  bool ShowInfoWhenHandle() const override { return true; }
  bool UseHand() const override { return true; }
  // The record the prompt reads (normally copied from the input manager's event).
  void SetInputState(const InputState& state) { _inState = state; }
  static void Reflect(Engine::FieldList<DraggableHandler>& f) {
    f.Add("_waitToStart", &DraggableHandler::_waitToStart);
  }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Engine::Ref<DraggableBase> _draggable;
  bool _isStarted = false;
  float _waitToStart = 0.3f;
  InputState _inState;
  bool _isValid = false;
  Engine::Ref<InputManager> _input;
  Engine::EventToken _inputToken = 0;
};

// Loose objects carried in front of the camera until the interaction key again.
class SimpleHoldHandler : public Engine::Component, public HoldHandlerBase {
  RW_COMPONENT(SimpleHoldHandler)
 public:
  void Begin(IInteractable* interactable) override;
  bool HandleUpdate(const InputState& input) override { return !_item || input.Interaction1; }
  void End(IInteractable*) override { _item.Reset(); }
  InteractableInfo GetInfo(IInteractable* interactable) override;
  InteractableType Type() const override { return InteractableType::HoldableObject; }
  bool ShowInfoWhenHandle() const override { return false; }
  static void Reflect(Engine::FieldList<SimpleHoldHandler>& f) {
    f.Add("_holdSmoothDamp", &SimpleHoldHandler::_holdSmoothDamp);
    f.Add("_holdOffset", &SimpleHoldHandler::_holdOffset);
  }

 private:
  Engine::Ref<HoldableObject> _item;
};

// Hints only supply a prompt; they never begin.
class HintIntegration : public Engine::Component, public IInteractableHandler {
  RW_COMPONENT(HintIntegration)
 public:
  void Begin(IInteractable* interactable) override { _item = dynamic_cast<HintObject*>(interactable); }
  bool HandleUpdate(const InputState&) override { return true; }
  void End(IInteractable*) override { _item.Reset(); }
  InteractableInfo GetInfo(IInteractable* interactable) override;
  InteractableType Type() const override { return InteractableType::Hint; }
  bool IsBeginInvoke(const InputState&) override { return false; }
  bool IsHoldable() const override { return false; }
  Engine::Vec3 HoldOffset() const override { return Engine::Vec3(0); }
  float HoldSmoothDamp() const override { return 0; }
  bool ShowInfoWhenHandle() const override { return false; }
  bool UseHand() const override { return true; }
  static void Reflect(Engine::FieldList<HintIntegration>&) {}

 private:
  Engine::Ref<HintObject> _item;
};

}  // namespace Rustwind
