#pragma once
// Aims one ray a frame from the camera through the pointer, offers the
// interactables on the object it hits to the handler of their kind, and feeds
// the frame's input to the running interactions until one of them is over.

#include <array>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "game/core/SceneSingleton.h"
#include "game/input/InputState.h"
#include "game/interaction/IInteractable.h"

namespace Engine {
class Collider;
}

namespace Rustwind {

class FPSController;
class Hand;
class HoldingInteraction;
class InputManager;
class InteractionInfoManager;

class InteractionManager : public SceneSingleton<InteractionManager> {
  RW_COMPONENT(InteractionManager)
 public:
  // After the input manager (-500), so one-frame flags act exactly once.
  static constexpr int kExecutionOrder = 0;

  const std::vector<InteractableStack>& ActiveInteractables() const { return _activeInteractables; }
  const std::vector<InteractableStack>& FoundInteractables() const { return _foundInteractables; }
  bool IsFoundAny() const { return _isFoundAny; }
  bool IsHandling() const { return _isHandling; }
  bool IsHoldingItem() const { return _isHoldingItem; }
  // The item among the active interactables (kind Item), or null.
  IInteractable* HoldingItem() const { return _holdingItem.Get(); }
  float Distance() const { return _distance; }

  // Raised when IsHandling or IsFoundAny changes and when running interactions end.
  Engine::Event<> OnHandleStateChanged;

  // The handler registered for a kind, or null.
  IInteractableHandler* HandlerFor(InteractableType type) const;
  // The record the next frame acts on (normally copied from the input manager's event).
  void SetCurrentInput(const InputState& input) { _currentInput = input; }

  static void Reflect(Engine::FieldList<InteractionManager>& f) { f.Add("_distance", &InteractionManager::_distance); }

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  static constexpr size_t kKinds = 6;

  void FindObject();
  // Moves the ray into the simulated frame of the car the camera rides in.
  void RideAlong(Engine::Transform* camera, Engine::Ray& ray) const;
  // The first collider along the aiming ray within reach, the player's own left out.
  Engine::Collider* FirstHit(const Engine::Vec3& origin, const Engine::Vec3& direction) const;
  void HandleActive();
  Hand* RightHand();
  // Points the right hand at the interaction's object: shown and at the object's point as it
  // is now when starting, following the point while the interaction runs.
  void ReachFor(const InteractableStack& stack, bool follow);
  void UpdatePrompt(bool show, const InteractableInfo& info);
  void RefreshHoldingItem();
  InteractionInfoManager* Prompt() const;
  HoldingInteraction* Holding() const;

  InputState _currentInput;
  std::array<Engine::Ref<IInteractableHandler>, kKinds> _interactableHandlers;
  Engine::Ref<Engine::Camera> _camera;
  Engine::Ref<FPSController> _controller;
  Engine::Ref<HoldingInteraction> _holdInteraction;
  Engine::Ref<InteractionInfoManager> _infoManager;
  std::vector<InteractableStack> _activeInteractables;
  std::vector<InteractableStack> _foundInteractables;
  float _distance = 20;
  bool _isFoundAny = false;
  bool _isHandling = false;
  bool _isHoldingItem = false;
  Engine::Ref<IInteractable> _holdingItem;
  Engine::Vec3 _showInfoPosition{0.0f};

  Engine::Ref<InputManager> _input;
  Engine::EventToken _inputToken = 0;
  std::vector<IInteractable*> _candidates;  // reused each frame
};

}  // namespace Rustwind
