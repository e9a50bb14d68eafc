#pragma once
// A slot on a car where the part of the same name fits. Its box trigger
// notices the part; while a part is installed the trigger is off.

#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "game/vehicle/CarCondition.h"

namespace Rustwind {

class CarPartBase;

class CarPlacementV2 : public Engine::Component {
  RW_COMPONENT(CarPlacementV2)
 public:
  Engine::Ref<Engine::Transform> Parent;  ///< what an installed part is attached to
  std::string ID;                         ///< stored in the installed part's AttachedID
  // The condition a part installed here provides, in place of the part's own:
  // every wheel fits every wheel slot, so the slot knows which wheel it is.
  bool IsCondition = false;
  CarCondition Condition = CarCondition::Engine;

  Engine::BoxCollider* Collider() const { return _collider.Get(); }
  CarPartBase* ContainedData() const { return _containedData.Get(); }
  bool IsPlaced() const { return static_cast<bool>(_containedData); }

  // Takes the part in: child of Parent at its origin, trigger off.
  void Attach(CarPartBase* part);
  // Lets the part go to the scene root where it is; trigger on again.
  void Free();
  // Forgets the part without moving it (it is being destroyed); trigger on again.
  void Release(const CarPartBase* part);
  // The box collider on the object (added when missing), as a trigger.
  void Initialize();
  // Authoring: parent, optional re-parenting and pose, a 0.5 m trigger box.
  void FirstInitialize(Engine::Transform* parent, Engine::Transform* placementParent, Engine::Transform* target);

  static void Reflect(Engine::FieldList<CarPlacementV2>& f);

 protected:
  void Awake() override;

 private:
  Engine::Ref<Engine::BoxCollider> _collider;
  Engine::Ref<CarPartBase> _containedData;
};

}  // namespace Rustwind
