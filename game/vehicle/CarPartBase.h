#pragma once
// A detachable car part (wheel, door, engine, light, panel). Loose, it is a
// physical object with its own body; carried into the slot of its name it
// takes the accept colour and can be installed: it then loses its body, rides
// as a child of the car inside the car's compound body, switches on its own
// secondary interactions and provides its condition to the car.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/SaveIndex.h"
#include "game/interaction/IInteractable.h"
#include "game/vehicle/CarCondition.h"

namespace Rustwind {

class CarPlacementV2;

// Which collider a part gets when it becomes loose.
enum class ColliderType : int32_t { DefaultBox = 0, Mesh = 1 };
RW_ENUM_NAMES(ColliderType, DefaultBox, Mesh)

// When a crash may break the part off.
struct RemoveCondition {
  float MinVelocityKmH = 0;  ///< collision speed difference from which it may break off
  float BrokeChance = 0;     ///< 0..1
  static void Reflect(Engine::FieldList<RemoveCondition>& f) {
    f.Add("MinVelocityKmH", &RemoveCondition::MinVelocityKmH);
    f.Add("BrokeChance", &RemoveCondition::BrokeChance);
  }
};

// The name a part is matched to its slot by: copies' "(Clone)" and the
// fall guard's "_saved" removed.
std::string PartMatchName(std::string_view objectName);

class CarPartBase : public Engine::Component, public IInteractable, public Engine::IContactListener {
  RW_COMPONENT(CarPartBase)
 public:
  bool PrePlaced = false;
  bool IsTutorial = false;
  Rustwind::RemoveCondition RemoveCondition;
  Rustwind::ColliderType ColliderType = ColliderType::DefaultBox;
  bool IsCondition = false;
  CarCondition Condition = CarCondition::Engine;
  std::string ID;
  std::string AttachedID;  ///< ID of the slot the part is installed on; empty when loose

  // Installs on the touched slot, else on the slot whose ID is AttachedID.
  void Place(bool sendEvent);
  // Uninstalls: back to a loose physical object beside the slot.
  void Free();
  // Gives the part a body and (unless it has one) a collider.
  void Initialize();
  void UpdateColor();
  // Switches the part's other interactables (a door's hinge) on or off.
  void UpdateState(bool enabled);

  bool IsPlacingState() const { return static_cast<bool>(_target); }
  bool IsPlaced() const { return static_cast<bool>(_placedTo); }
  CarPlacementV2* Target() const { return _target.Get(); }
  CarPlacementV2* PlacedTo() const { return _placedTo.Get(); }
  const std::string& EventName() const { return _eventName; }
  void SetEventName(std::string name) { _eventName = std::move(name); }
  // Whether this part fits the slot (by object names).
  bool Matches(const CarPlacementV2& slot) const;

  // IInteractable
  InteractableType InteractType() const override { return InteractableType::CarPart; }
  Engine::GameObject* SceneObject() const override { return GetGameObject(); }
  Engine::Transform* PointTarget() const override { return _customTarget.Get(); }
  bool HasBody() const override { return static_cast<bool>(_body); }
  Engine::Rigidbody* GetBody() const override { return _body.Get(); }
  bool Enabled() const override { return true; }
  void SetEnabled(bool) override {}

  // IContactListener
  void OnTriggerEnter(Engine::Collider* other) override;
  void OnTriggerExit(Engine::Collider* other) override;
  void OnCollisionEnter(const Engine::Collision& collision) override;

  static void Reflect(Engine::FieldList<CarPartBase>& f) {
    using P = CarPartBase;
    f.Add("PrePlaced", &P::PrePlaced);
    f.Add("IsTutorial", &P::IsTutorial);
    f.Add("RemoveCondition", &P::RemoveCondition);
    f.Add("ColliderType", &P::ColliderType);
    f.Add("_body", &P::_body);
    f.Add("IsCondition", &P::IsCondition);
    f.Add("Condition", &P::Condition);
    f.Add("_eventName", &P::_eventName);
    f.Add("_renderer", &P::_renderer);
    f.Add("_customTarget", &P::_customTarget);
    f.Add("ID", &P::ID);
    f.Add("AttachedID", &P::AttachedID);
  }

 protected:
  void Awake() override;
  void Start() override;
  // Destroyed while installed: the slot is free again and the car loses the condition.
  void OnDestroy() override;

 private:
  void RecordColors();

  Engine::Ref<Engine::Rigidbody> _body;
  std::string _eventName;
  Engine::Ref<Engine::MeshRenderer> _renderer;
  std::vector<std::optional<Engine::Color>> _colors;  // authored colour per material; none for outlines
  std::vector<Engine::Ref<IInteractable>> _otherInteractables;
  Engine::Ref<Engine::Transform> _customTarget;
  Engine::Ref<CarPlacementV2> _target;
  Engine::Ref<CarPlacementV2> _placedTo;
  float _bodyMass = 1;  // the authored body's mass, given back when the part is loose again
  friend class SaveIndex;
  size_t _saveIndexSlot = 0;
};

}  // namespace Rustwind
