/*
 * Turns the model pieces of a car into separate parts and the slots they fit. ForCar finds or
 * builds the generator, Plan lists the pairs without changing anything, and Generate clears
 * earlier output, then copies each piece, makes its slot and hides the original. Clear can also
 * show the originals again. A part and its slot get the same object name, because
 * CarPartBase::Matches compares names.
 */
#include "game/vehicle/PartGeneratorV2.h"

#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartPlacement.h"

namespace Rustwind {

using namespace Engine;

namespace {

// One name for all wheels, so any wheel fits any wheel slot.
constexpr const char* kWheelName = "WheelPart";

// An unset reference counts as no children, so a car without wheels or pieces simply yields none.
std::vector<Transform*> ChildrenOf(const Ref<Transform>& t) { return t ? t->Children() : std::vector<Transform*>{}; }

// A wheel object holds its model one level down (wheel / spinner / model), or
// holds the model's pieces itself; the slot's parent and the model differ accordingly.
struct WheelLayout {
  Transform* parent = nullptr;  ///< what an installed wheel is attached to
  Transform* model = nullptr;   ///< what is copied into the part
};
// Only the first child decides. For wheel / spinner / model the parent is the spinner; a wheel
// whose first child has no children is both parent and model; an empty wheel gives two nulls, and
// callers skip it.
WheelLayout LayoutOf(Transform* wheel) {
  if (wheel->ChildCount() == 0) return {};
  Transform* first = wheel->GetChild(0);
  if (first->ChildCount() > 0) return {first, first->GetChild(0)};
  return {wheel, wheel};
}

// A part copied from a model piece, at the piece's world pose.
CarPartBase* CopyPart(Transform* model, Transform* under, const std::string& name, ColliderType collider) {
  GameObject* copy = Instantiate(model->GetGameObject(), model->Position(), model->Rotation(), under);
  // Kept inactive until the component and its collider type are in place.
  copy->SetActive(false);
  copy->SetName(name);
  // A wheel that is its own model may already carry a slot from an earlier run; the copy would
  // then be part and slot at once.
  if (auto* stale = copy->GetComponent<CarPlacementV2>()) DestroyImmediate(stale);
  // An earlier run may have hidden the model's pieces, and the copy takes over that state.
  for (Transform* piece : copy->GetTransform()->Children()) piece->GetGameObject()->SetActive(true);
  auto* part = copy->GetComponent<CarPartBase>();
  if (!part) part = copy->AddComponent<CarPartBase>();
  part->ColliderType = collider;
  copy->SetActive(true);
  // Comes after the collider type is set, which Initialize reads to choose the shape.
  part->Initialize();
  return part;
}

}  // namespace

PartGeneratorV2* PartGeneratorV2::ForCar(CarControllerV2* car) {
  GameObject* go = car->GetGameObject();
  // An authored generator wins and keeps its own references; the named children are looked up only
  // for a new one.
  if (auto* authored = go->GetComponentInChildren<PartGeneratorV2>(true)) return authored;
  auto* generator = go->AddComponent<PartGeneratorV2>();
  Transform* t = car->GetTransform();
  generator->wheelParents = t->Find("WheelModels");
  generator->_targetsRef = t->Find("Parts");
  GameObject* placements = GameObject::Create("Placements");
  placements->GetTransform()->SetParent(t, false);
  generator->_placementParent = placements->GetTransform();
  return generator;
}

std::vector<std::string> PartGeneratorV2::Plan() const {
  std::vector<std::string> lines;
  for (Transform* piece : ChildrenOf(_targetsRef)) {
    const std::string& name = piece->GetGameObject()->Name();
    lines.push_back("slot " + name + " <- part " + name + " (DefaultBox)");
  }
  for (Transform* wheel : ChildrenOf(wheelParents)) {
    const WheelLayout l = LayoutOf(wheel);
    // The same wheels are skipped in Generate, so the plan matches what is made.
    if (!l.model) continue;
    lines.push_back("slot " + std::string(kWheelName) + " on " + wheel->GetGameObject()->Name() + " <- part " +
                    kWheelName + " from " + l.model->GetGameObject()->Name() + " (Mesh)");
  }
  return lines;
}

void PartGeneratorV2::Clear(bool enableObjects) {
  // Each list of children is copied before the loop, because destroying a child changes its
  // parent's list.
  for (const Ref<Transform>* parent : {&_placementParent, &_generatedPartsParent})
    if (Transform* p = parent->Get())
      for (Transform* child : std::vector<Transform*>(p->Children())) DestroyImmediate(child->GetGameObject());
  if (!enableObjects) return;
  for (Transform* wheel : ChildrenOf(wheelParents)) {
    const WheelLayout l = LayoutOf(wheel);
    // Such a wheel stays active itself, as it carries the slot, so its pieces are shown one by
    // one.
    if (l.model == wheel)
      for (Transform* piece : wheel->Children()) piece->GetGameObject()->SetActive(true);
    else if (l.model) l.model->GetGameObject()->SetActive(true);
  }
  for (Transform* piece : ChildrenOf(_targetsRef)) piece->GetGameObject()->SetActive(true);
}

void PartGeneratorV2::Generate() {
  // The originals need not be shown first: CopyPart switches its copies on, and the loops below
  // hide the originals anyway.
  Clear(false);
  Transform* partsParent = _generatedPartsParent.Get();
  for (Transform* piece : ChildrenOf(_targetsRef)) {
    const std::string name = piece->GetGameObject()->Name();
    CopyPart(piece, partsParent, name, ColliderType::DefaultBox);
    GameObject* slotGo = GameObject::Create(name);
    auto* slot = slotGo->AddComponent<CarPlacementV2>();
    // The slot is its own parent and takes the piece's pose, so an installed part lands where the
    // piece stood.
    slot->FirstInitialize(slotGo->GetTransform(), _placementParent.Get(), piece);
    piece->GetGameObject()->SetActive(false);
  }
  for (Transform* wheel : ChildrenOf(wheelParents)) {
    const WheelLayout l = LayoutOf(wheel);
    if (!l.model) continue;
    CopyPart(l.model, partsParent, kWheelName, ColliderType::Mesh);
    // The wheel object itself becomes the slot, so it must bear the part's name to match.
    wheel->GetGameObject()->SetName(kWheelName);
    // Clear leaves slots on wheels in place, so one from an earlier run is used again.
    auto* slot = wheel->GetGameObject()->GetComponent<CarPlacementV2>();
    if (!slot) slot = wheel->GetGameObject()->AddComponent<CarPlacementV2>();
    // The wheel keeps its place and pose. An installed wheel hangs from the spinner if there is
    // one, and so turns with it.
    slot->FirstInitialize(l.parent, nullptr, nullptr);
    // Hidden only after copying; hiding the whole wheel would take its slot along.
    if (l.model == wheel)
      for (Transform* piece : wheel->Children()) piece->GetGameObject()->SetActive(false);
    else l.model->GetGameObject()->SetActive(false);
  }
}

}  // namespace Rustwind
