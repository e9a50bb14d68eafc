#pragma once
// Carries loose car parts like any held object, offers "place" while the
// carried part touches its slot and installs it on the interaction key; an
// installed part that is taken comes off the car first.

#include "engine/core/Engine.h"
#include "game/core/SceneSingleton.h"
#include "game/interaction/IInteractable.h"

namespace Rustwind {

class CarPartBase;

class CarPartHandler : public SceneSingleton<CarPartHandler>, public IInteractableHandler {
  RW_COMPONENT(CarPartHandler)
 public:
  void Begin(IInteractable* interactable) override;
  bool HandleUpdate(const InputState& input) override;
  void End(IInteractable* interactable) override;
  InteractableInfo GetInfo(IInteractable* interactable) override;
  InteractableType Type() const override { return InteractableType::CarPart; }
  bool IsBeginInvoke(const InputState& state) override { return state.Interaction1; }
  bool IsHoldable() const override { return true; }
  Engine::Vec3 HoldOffset() const override { return _holdOffset; }
  float HoldSmoothDamp() const override { return _holdSmoothDamp; }
  bool ShowInfoWhenHandle() const override { return true; }
  bool UseHand() const override { return true; }

  // The tint of a part that touches its slot.
  const Engine::Color& AcceptColor() const { return _acceptColor; }
  void SetAcceptColor(const Engine::Color& c) { _acceptColor = c; }
  CarPartBase* Current() const;

  static void Reflect(Engine::FieldList<CarPartHandler>& f) {
    f.Add("_holdSmoothDamp", &CarPartHandler::_holdSmoothDamp);
    f.Add("_holdOffset", &CarPartHandler::_holdOffset);
    f.Add("_acceptColor", &CarPartHandler::_acceptColor);
  }

 private:
  float _holdSmoothDamp = 0.2f;
  Engine::Vec3 _holdOffset{0, 0, 3};
  Engine::Ref<Engine::Component> _carPart;  // a CarPartBase
  Engine::Color _acceptColor{0.3f, 1.0f, 0.3f, 1.0f};
};

}  // namespace Rustwind
