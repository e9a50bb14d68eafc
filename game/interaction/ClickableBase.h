#pragma once
// Clickable interactables (switches, buttons, the car's seat and controls) and
// the small companions that react to their clicks.

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "game/interaction/IInteractable.h"

namespace Rustwind {

class ClickableBase : public InteractableComponent {
 public:
  // Raised after each click; the value is the subclass's own report (true by default).
  Engine::Event<bool> OnInteract;

  InteractableType InteractType() const override { return InteractableType::InteractionClick; }
  Engine::Transform* PointTarget() const override { return _customTarget.Get(); }
  bool HasBody() const override { return false; }
  Engine::Rigidbody* GetBody() const override { return nullptr; }

  // Localization key of the action, shown under "interact" in the prompt.
  virtual const std::string& HintText() const { return _hintText; }
  virtual void SetHintText(std::string text) { _hintText = std::move(text); }

  // Called by the clickable handler: the action, then OnInteract(true).
  virtual void Click();
  virtual void OnClick() = 0;

  template <class Owner>
  static void ReflectBase(Engine::FieldList<Owner>& f) {
    f.Add("_customTarget", &ClickableBase::_customTarget);
    f.Add("_hintText", &ClickableBase::_hintText);
  }

 protected:
  // Finds the point target and tags the hierarchy; subclasses call it first.
  void Awake() override;
  void InvokeEvent(bool value) { OnInteract.Invoke(value); }

  Engine::Ref<Engine::Transform> _customTarget;
  std::string _hintText;
};

// Flips an object's active state on each click and reports the new state.
class ClickableToggleActive : public ClickableBase {
  RW_COMPONENT(ClickableToggleActive)
 public:
  void Click() override { OnClick(); }
  void OnClick() override;
  static void Reflect(Engine::FieldList<ClickableToggleActive>& f) {
    ReflectBase(f);
    f.Add("_target", &ClickableToggleActive::_target);
  }

 private:
  Engine::Ref<Engine::GameObject> _target;
};

// Plays a sound on every click of a clickable.
class ClickableAudio : public Engine::Component {
  RW_COMPONENT(ClickableAudio)
 public:
  static void Reflect(Engine::FieldList<ClickableAudio>& f) {
    f.Add("_interact", &ClickableAudio::_interact);
    f.Add("_source", &ClickableAudio::_source);
  }

 protected:
  void Awake() override;
  void OnDestroy() override;
  virtual void OnInteract(bool value);

  Engine::Ref<ClickableBase> _interact;
  Engine::Ref<Engine::AudioSource> _source;
  ClickableBase* _subscribed = nullptr;
  Engine::EventToken _token = 0;
};

// Plays one clip for a true report and another for a false one.
class ClickableAudioCondition : public ClickableAudio {
  RW_COMPONENT(ClickableAudioCondition)
 public:
  static void Reflect(Engine::FieldList<ClickableAudioCondition>& f) {
    f.Add("_interact", &ClickableAudioCondition::_interact);
    f.Add("_source", &ClickableAudioCondition::_source);
    f.Add("_falseClip", &ClickableAudioCondition::_falseClip);
    f.Add("_trueClip", &ClickableAudioCondition::_trueClip);
  }

 protected:
  void OnInteract(bool value) override;

 private:
  Engine::AudioClipPtr _falseClip;
  Engine::AudioClipPtr _trueClip;
};

}  // namespace Rustwind
