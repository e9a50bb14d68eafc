#pragma once
// The marker over a car's filler neck: shown only while the player handles a
// fuel canister, so he sees where to pour.

#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"

namespace Rustwind {

class InteractionManager;

class FuelIndicator : public Engine::Component {
  RW_COMPONENT(FuelIndicator)
 public:
  // Shows the marker exactly when a fuel canister is among the running interactions.
  void Evaluate();

  static void Reflect(Engine::FieldList<FuelIndicator>& f) { f.Add("_renderer", &FuelIndicator::_renderer); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Subscribe();

  Engine::Ref<Engine::MeshRenderer> _renderer;
  Engine::Ref<InteractionManager> _manager;
  bool _subscribed = false;
};

}  // namespace Rustwind
