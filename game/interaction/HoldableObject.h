/*
 * Two interactables with the same wiring but different reported types, by which other code can
 * tell them apart. Reflect exposes their fields by name, Awake fills in the point target and the
 * body, and the accessors then read those references.
 */
#pragma once
// Loose objects that can be carried, and objects that only show a hint.

#include <string>

#include "engine/core/Engine.h"
#include "game/interaction/IInteractable.h"

namespace Rustwind {

// Adds to the shared wiring only the name of the event for being taken.
class HoldableObject : public InteractableComponent {
  RW_COMPONENT(HoldableObject)
 public:
  InteractableType InteractType() const override { return InteractableType::HoldableObject; }
  Engine::Transform* PointTarget() const override { return _customTarget.Get(); }
  // False when no body was found or it has since been destroyed; GetBody then returns null, so
  // check before using it.
  bool HasBody() const override { return static_cast<bool>(_body); }
  Engine::Rigidbody* GetBody() const override { return _body.Get(); }

  // Analytics event sent when the object is taken; empty for none.
  const std::string& OnTakeEventName() const { return _onTakeEventName; }

  static void Reflect(Engine::FieldList<HoldableObject>& f) {
    f.Add("_body", &HoldableObject::_body);
    f.Add("_onTakeEventName", &HoldableObject::_onTakeEventName);
    f.Add("_customTarget", &HoldableObject::_customTarget);
  }

 protected:
  void Awake() override;

  Engine::Ref<Engine::Rigidbody> _body;
  std::string _onTakeEventName;
  Engine::Ref<Engine::Transform> _customTarget;
};

// May have a body like a holdable object, but reports itself as Hint and carries a text.
class HintObject : public InteractableComponent {
  RW_COMPONENT(HintObject)
 public:
  InteractableType InteractType() const override { return InteractableType::Hint; }
  Engine::Transform* PointTarget() const override { return _customTarget.Get(); }
  bool HasBody() const override { return static_cast<bool>(_body); }
  Engine::Rigidbody* GetBody() const override { return _body.Get(); }

  // Shown as it is (not translated).
  virtual const std::string& HintText() const { return _hintText; }
  virtual void SetHintText(std::string text) { _hintText = std::move(text); }

  static void Reflect(Engine::FieldList<HintObject>& f) {
    f.Add("_body", &HintObject::_body);
    f.Add("_customTarget", &HintObject::_customTarget);
    f.Add("_hintText", &HintObject::_hintText);
  }

 protected:
  // Must run before HasBody and GetBody are relied on, as it looks up the body.
  void Awake() override;

  Engine::Ref<Engine::Rigidbody> _body;
  Engine::Ref<Engine::Transform> _customTarget;
  std::string _hintText;
};

}  // namespace Rustwind
