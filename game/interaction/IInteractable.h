#pragma once
// The interaction contract: what can be aimed at, the handler of each kind,
// and the prompt content they exchange.

#include <cstdint>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "game/input/InputState.h"

namespace Rustwind {

// The kind of an interactable; the key of the manager's handler table.
enum class InteractableType : int32_t {
  Item = 0,
  CarPart = 1,
  HoldableObject = 2,
  Hint = 3,
  InteractionClick = 4,
  Draggable = 5,
};
RW_ENUM_NAMES(InteractableType, Item, CarPart, HoldableObject, Hint, InteractionClick, Draggable)

inline constexpr const char* kInteractableTag = "Interactable";

// The content of the floating prompt.
struct InteractableInfo {
  bool ShowText = false;
  std::string TextInfo;  ///< rich text, "<br>" breaks the line
  bool ShowProgress = false;
  float Progress = 0;

  // Both records in one prompt: texts joined with "<br>", flags or-ed, the larger progress.
  InteractableInfo Combine(const InteractableInfo& other) const {
    InteractableInfo out;
    out.ShowText = ShowText || other.ShowText;
    out.TextInfo = TextInfo + "<br>" + other.TextInfo;
    out.ShowProgress = ShowProgress || other.ShowProgress;
    out.Progress = Progress > other.Progress ? Progress : other.Progress;
    return out;
  }
  bool operator==(const InteractableInfo&) const = default;
};

// Anything the player can act on. Implementers are engine components.
class IInteractable {
 public:
  virtual ~IInteractable() = default;
  virtual InteractableType InteractType() const = 0;
  virtual Engine::GameObject* SceneObject() const = 0;
  virtual Engine::Transform* PointTarget() const = 0;
  virtual bool HasBody() const = 0;
  virtual Engine::Rigidbody* GetBody() const = 0;
  // Tags the object and all its descendants so the aiming ray can find them.
  void InitializeTag();
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

// A component that is an interactable: the engine's side of the contract,
// written once for every kind.
class InteractableComponent : public Engine::Component, public IInteractable {
 public:
  Engine::GameObject* SceneObject() const override { return GetGameObject(); }
  bool Enabled() const override { return Component::Enabled(); }
  void SetEnabled(bool enabled) override { Component::SetEnabled(enabled); }
};

// Drives the interactions of one kind.
class IInteractableHandler {
 public:
  virtual ~IInteractableHandler() = default;
  virtual void Begin(IInteractable* interactable) = 0;
  // One frame of the running interaction; true when it is over.
  virtual bool HandleUpdate(const InputState& input) = 0;
  virtual void End(IInteractable* interactable) = 0;
  virtual InteractableInfo GetInfo(IInteractable* interactable) = 0;
  virtual InteractableType Type() const = 0;
  bool CanHandle(const IInteractable* interactable) const {
    return interactable && interactable->InteractType() == Type();
  }
  // Whether this frame's input starts an interaction with an aimed interactable.
  virtual bool IsBeginInvoke(const InputState& state) = 0;
  virtual bool IsHoldable() const = 0;
  virtual Engine::Vec3 HoldOffset() const = 0;  ///< camera space: x right, y up, z forward
  virtual float HoldSmoothDamp() const = 0;
  virtual bool ShowInfoWhenHandle() const = 0;
  virtual bool UseHand() const = 0;
  virtual void OnHoldingRBEnd() {}
};

// An interactable paired with its handler.
struct InteractableStack {
  Engine::Ref<IInteractable> Interactable;
  Engine::Ref<IInteractableHandler> Handler;
  bool operator==(const InteractableStack& o) const {
    return Interactable.Get() == o.Interactable.Get() && Handler.Get() == o.Handler.Get();
  }
};

// The object's direct child named "target", else its own transform.
Engine::Transform* FindPointTarget(Engine::Component* owner);

}  // namespace Rustwind
