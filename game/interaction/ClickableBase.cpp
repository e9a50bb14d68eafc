/*
 * Click runs a subclass's OnClick and then reports through OnInteract, to which the audio
 * companions subscribe in Awake in order to play their source.
 */
#include "game/interaction/ClickableBase.h"

namespace Rustwind {

using namespace Engine;

void ClickableBase::Awake() {
  if (!_customTarget) _customTarget = FindPointTarget(this);
  InitializeTag();
}

void ClickableBase::Click() {
  OnClick();
  InvokeEvent(true);
}

void ClickableToggleActive::OnClick() {
  GameObject* target = _target.Get();
  if (!target) return;
  target->SetActive(!target->ActiveSelf());
  // This is the click's only report, as the overridden Click skips the base's fixed true: an
  // object just switched off reports false.
  InvokeEvent(target->ActiveSelf());
}

void ClickableAudio::Awake() {
  if (!_interact) _interact = GetComponentInParent<ClickableBase>(true);
  if (!_source) _source = GetComponentInChildren<AudioSource>(true);
  if (ClickableBase* interact = _interact.Get()) {
    _subscribed = interact;
    _token = interact->OnInteract.Add([this](bool value) { OnInteract(value); });
  }
}

void ClickableAudio::OnDestroy() {
  // The raw pointer is used only while the weak reference still yields the same object; a
  // clickable destroyed earlier is not touched.
  if (_subscribed && _interact.Get() == _subscribed) _subscribed->OnInteract.Remove(_token);
  _subscribed = nullptr;
}

void ClickableAudio::OnInteract(bool) {
  if (AudioSource* source = _source.Get()) source->Play();
}

void ClickableAudioCondition::OnInteract(bool value) {
  AudioSource* source = _source.Get();
  if (!source) return;
  source->SetClip(value ? _trueClip : _falseClip);
  source->Play();
}

}  // namespace Rustwind
