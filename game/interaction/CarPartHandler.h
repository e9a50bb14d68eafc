#pragma once
// Carries loose car parts like any held object, offers "place" while the
// carried part touches its slot and installs it on the interaction key; an
// installed part that is taken comes off the car first.

#include "engine/core/Engine.h"
#include "game/core/SceneSingleton.h"
#include "game/interaction/HoldHandlerBase.h"

namespace Rustwind {

class CarPartBase;

class CarPartHandler : public SceneSingleton<CarPartHandler>, public HoldHandlerBase {
  RW_COMPONENT(CarPartHandler)
 public:
  void Begin(IInteractable* interactable) override;
  bool HandleUpdate(const InputState& input) override;
  void End(IInteractable* interactable) override;
  InteractableInfo GetInfo(IInteractable* interactable) override;
  InteractableType Type() const override { return InteractableType::CarPart; }
  bool ShowInfoWhenHandle() const override { return true; }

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
  Engine::Ref<Engine::Component> _carPart;  // a CarPartBase
  Engine::Color _acceptColor{0.3f, 1.0f, 0.3f, 1.0f};
};

}  // namespace Rustwind
