/*
 * Moves a part into and out of a car slot and switches the slot's box trigger to match. Attach
 * stores the part, hangs it under Parent and turns the trigger off. Free and Release both empty
 * the slot and turn the trigger on again, but only Free touches the part's transform. Awake and
 * FirstInitialize share Initialize, which makes sure that the trigger exists.
 */
#include "game/vehicle/CarPartPlacement.h"

#include "game/vehicle/CarPartBase.h"

namespace Rustwind {

using namespace Engine;

void CarPlacementV2::Reflect(FieldList<CarPlacementV2>& f) {
  f.Add("Parent", &CarPlacementV2::Parent);
  f.Add("_collider", &CarPlacementV2::_collider);
  f.Add("ID", &CarPlacementV2::ID);
  f.Add("IsCondition", &CarPlacementV2::IsCondition);
  f.Add("Condition", &CarPlacementV2::Condition);
}

void CarPlacementV2::Awake() {
  if (!Parent) Parent = GetTransform();
  Initialize();
}

void CarPlacementV2::Initialize() {
  // An assigned collider wins, then one found on the object, so a repeated call adds no second
  // box.
  if (!_collider) _collider = GetComponent<BoxCollider>();
  if (!_collider) _collider = GetGameObject()->AddComponent<BoxCollider>();
  _collider->SetIsTrigger(true);
}

void CarPlacementV2::FirstInitialize(Transform* parent, Transform* placementParent, Transform* target) {
  Parent = parent;
  if (placementParent) GetTransform()->SetParent(placementParent);
  if (target) GetTransform()->SetPositionAndRotation(target->Position(), target->Rotation());
  Initialize();
  _collider->SetSize(Vec3(0.5f));
}

void CarPlacementV2::Attach(CarPartBase* part) {
  _containedData = part;
  Transform* t = part->GetTransform();
  t->SetParent(Parent ? Parent.Get() : GetTransform(), false);
  t->SetLocalPosition(Vec3(0));
  t->SetLocalRotation(Math::Identity());
  if (BoxCollider* trigger = _collider.Get()) trigger->SetEnabled(false);
}

void CarPlacementV2::Free() {
  // Keeps the world pose, so the part does not jump when it leaves its parent.
  if (CarPartBase* part = _containedData.Get()) part->GetTransform()->SetParent(nullptr, true);
  _containedData.Reset();
  if (BoxCollider* trigger = _collider.Get()) trigger->SetEnabled(true);
}

void CarPlacementV2::Release(const CarPartBase* part) {
  // A late call from a part that no longer fills this slot must not empty it for the current one.
  if (!part || _containedData.Get() != part) return;
  _containedData.Reset();
  if (BoxCollider* trigger = _collider.Get()) trigger->SetEnabled(true);
}

}  // namespace Rustwind
