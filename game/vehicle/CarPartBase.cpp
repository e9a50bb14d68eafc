/*
 * Lets a loose part be installed in a matching slot of a car and taken out again. Trigger reports
 * set _target as the candidate slot, and Place turns it into _placedTo, gives up the part's own
 * rigidbody and enters the part in the car's parts list and conditions. Free reverses this and has
 * Initialize rebuild the body, while OnDestroy only detaches the part from slot and car. Both rely
 * on _placedTo to tell an installed part from a loose one, and Free also needs the mass and
 * colours recorded in Awake.
 */
#include "game/vehicle/CarPartBase.h"

#include <stdexcept>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Outline.h"
#include "game/interaction/CarPartHandler.h"
#include "game/platform/AnalyticsIntegration.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarPartPlacement.h"
#include "game/vehicle/CarPartsState.h"
#include "game/world/CollectionSpawner.h"

namespace Rustwind {

using namespace Engine;

namespace {

// The search resumes at the same index after an erase, because the rest of the string has moved
// down to it; adjacent copies are therefore all removed. `what` must not be empty, or the loop
// would not end.
void EraseAll(std::string& s, std::string_view what) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

}  // namespace

// Strips the suffixes wherever they occur, so "Door_saved(Clone)" first becomes "Door(Clone)" and
// then "Door".
std::string PartMatchName(std::string_view objectName) {
  std::string name(objectName);
  EraseAll(name, "_saved");
  EraseAll(name, "(Clone)");
  return name;
}

// Only the part's name is stripped; the slot's name is compared as it stands, so a suffix there
// would prevent a match.
bool CarPartBase::Matches(const CarPlacementV2& slot) const {
  return slot.GetGameObject()->Name() == PartMatchName(GetGameObject()->Name());
}

void CarPartBase::Awake() {
  if (!_customTarget) _customTarget = FindPointTarget(this);
  InitializeTag();
  _otherInteractables.clear();
  // The part leaves itself out of the list, so UpdateState can disable the other interactables of
  // a loose part without disabling the part.
  for (IInteractable* other : GetGameObject()->GetComponents<IInteractable>())
    if (other != this) _otherInteractables.emplace_back(other);
  UpdateState(false);
  _body = GetComponent<Rigidbody>();
  // The mass is kept because Place destroys the body, and Initialize needs the value for the new
  // one.
  if (Rigidbody* body = _body.Get()) _bodyMass = body->Mass();
  _renderer = GetGameObject()->GetComponentInChildren<MeshRenderer>(true);
  RecordColors();
  SaveIndex::Enter(this);
}

// Installing waits for Start so that Awake has already stored the body, renderer and colours that
// Place uses.
void CarPartBase::Start() {
  if (PrePlaced) Place(true);
}

void CarPartBase::RecordColors() {
  MeshRenderer* renderer = _renderer.Get();
  if (!renderer) return;
  // Entries stay parallel to the renderer's materials; an outline material keeps an empty entry,
  // which UpdateColor skips.
  _colors.assign(renderer->Materials().size(), std::nullopt);
  for (size_t i = 0; i < _colors.size(); ++i) {
    const Material& m = renderer->Materials()[i];
    if (!m.IsOutline()) _colors[i] = m.color;
  }
}

void CarPartBase::UpdateColor() {
  MeshRenderer* renderer = _renderer.Get();
  if (!renderer) return;
  if (_colors.empty()) RecordColors();
  // The accept tint shows only while a loose part has a target slot. Once it is installed, or when
  // no handler exists, the recorded colours are put back.
  const bool accept = _target && !_placedTo;
  CarPartHandler* handler = CarPartHandler::Instance();
  std::vector<Material>& materials = renderer->Materials();
  // Materials added since (an outline highlight's) have no authored colour and stay as they are.
  for (size_t i = 0; i < materials.size() && i < _colors.size(); ++i) {
    if (materials[i].IsOutline() || !_colors[i]) continue;
    materials[i].color = accept && handler ? handler->AcceptColor() : *_colors[i];
  }
}

void CarPartBase::UpdateState(bool enabled) {
  for (const Ref<IInteractable>& other : _otherInteractables)
    if (IInteractable* i = other.Get()) i->SetEnabled(enabled);
}

void CarPartBase::OnTriggerEnter(Collider* other) {
  if (_placedTo || !other) return;
  if (auto* slot = other->GetComponent<CarPlacementV2>(); slot && Matches(*slot)) _target = slot;
  UpdateColor();
}

void CarPartBase::OnTriggerExit(Collider* other) {
  if (_placedTo || !other) return;
  // Only leaving the current target clears it. If the part enters slot A and then slot B, both
  // matching, _target is B, and leaving A does not change that.
  if (auto* slot = other->GetComponent<CarPlacementV2>(); slot && slot == _target.Get()) _target.Reset();
  UpdateColor();
}

void CarPartBase::OnCollisionEnter(const Collision& collision) {
  if (!_placedTo) return;
  const GameObject* other = collision.Object();
  Log::Info("Collision with {}", other ? other->Name() : std::string("(gone)"));
}

void CarPartBase::Place(bool sendEvent) {
  const std::string& name = GetGameObject()->Name();
  Log::Info("Placing {} {}", ID, name);
  if (_placedTo) return;  // already installed: once is enough
  if (!_target && AttachedID.empty()) {
    Log::Warning("[CarPartBase] Place: {} {} touches no slot and names none", ID, name);
    return;
  }
  // A touched slot takes precedence; AttachedID is searched for only without one, which is how a
  // preplaced part can find its slot. The first slot with that ID wins.
  if (!_target)
    for (CarPlacementV2* slot : FindObjectsOfType<CarPlacementV2>())
      if (slot->ID == AttachedID) {
        _target = slot;
        break;
      }
  CarPlacementV2* slot = _target.Get();
  if (!slot) {
    Log::Warning("Cannot find target for Part:{} Attached:{} {}", ID, AttachedID, name);
    return;
  }
  // One part per slot: a second would orphan the first, and freeing either would detach the other.
  if (slot->IsPlaced() && slot->ContainedData() != this) {
    Log::Warning("[CarPartBase] Place: slot {} already holds {}", slot->ID, slot->ContainedData()->ID);
    _target.Reset();
    return;
  }
  AttachedID = slot->ID;
  if (slot->IsCondition) {  // the slot says which wheel this is; Free resets the same condition
    IsCondition = true;
    Condition = slot->Condition;
  }
  _placedTo = slot;  // before the trigger goes off, so its exit report leaves _target alone
  slot->Attach(this);
  // Loot fitted to a car belongs to the car: its segment's spawner must not take it away.
  CollectionSpawner::ForgetEverywhere(GetGameObject());
  if (Rigidbody* body = _body.Get()) Destroy(body);  // the collider joins the car's body

  if (IsTutorial) {
    if (auto* outline = GetComponent<Outline>()) outline->SetEnabled(false);
    if (MeshRenderer* renderer = _renderer.Get()) renderer->RemoveMaterialsNamed("Outline");
  }
  UpdateColor();
  UpdateState(true);

  CarControllerV2* car = slot->GetComponentInParent<CarControllerV2>(true);
  if (!car) return;  // content keeps every slot inside a car
  if (CarPartsState* parts = car->Parts()) parts->AddPart(this);
  if (CarConditionsV2* conditions = car->Conditions()) {
    // The condition is set first, so UpdateState already runs with this part counted in.
    if (IsCondition) conditions->SetCondition(Condition, this);
    conditions->UpdateState();
  }
  if (sendEvent && !_eventName.empty())
    if (AnalyticsIntegration* analytics = AnalyticsIntegration::Instance())
      analytics->SendEvent(_eventName + " installed");
}

// Does nothing for a loose part. _placedTo is cleared before UpdateColor, so a part still touching
// its slot gets the accept tint back, and AttachedID is emptied so that a later Place cannot
// return to this slot by ID alone.
void CarPartBase::Free() {
  CarPlacementV2* slot = _placedTo.Get();
  if (!slot) return;
  CarControllerV2* car = slot->GetComponentInParent<CarControllerV2>(true);
  slot->Free();
  _placedTo.Reset();  // _target stays: the part still sits in the slot's trigger
  if (car) {
    if (CarPartsState* parts = car->Parts()) parts->RemovePart(this);
    if (IsCondition)
      if (CarConditionsV2* conditions = car->Conditions()) conditions->ResetCondition(Condition, this);
  }
  Initialize();
  UpdateColor();
  UpdateState(false);
  AttachedID.clear();
}

// Unlike Free, this builds no new body or collider, as the part itself is going away. The car is
// looked up through the slot, so the local pointer must be taken before _placedTo is reset.
void CarPartBase::OnDestroy() {
  SaveIndex::Leave(this);
  CarPlacementV2* slot = _placedTo.Get();
  if (!slot) return;
  _placedTo.Reset();
  CarControllerV2* car = slot->GetComponentInParent<CarControllerV2>(true);
  slot->Release(this);
  if (!car) return;
  if (CarPartsState* parts = car->Parts()) parts->RemovePart(this);
  if (CarConditionsV2* conditions = car->Conditions()) {
    if (IsCondition) conditions->ResetCondition(Condition, this);
    conditions->UpdateState();
  }
}

// Makes the part a physical object again. An existing body or collider is reused, so repeated
// calls do not stack components.
void CarPartBase::Initialize() {
  Rigidbody* body = GetComponent<Rigidbody>();
  if (!body) {
    body = GetGameObject()->AddComponent<Rigidbody>();
    body->SetMass(_bodyMass);
  }
  body->SetInterpolation(RigidbodyInterpolation::Interpolate);
  _body = body;
  if (GetComponent<Collider>()) {
    Log::Info("Already generated collider for {}", GetGameObject()->Name());
    return;
  }
  auto* filter = GetComponent<MeshFilter>();
  const Mesh* mesh = filter ? filter->GetMesh().get() : nullptr;
  switch (ColliderType) {
    case ColliderType::DefaultBox: {
      auto* box = GetGameObject()->AddComponent<BoxCollider>();
      // The box is fitted to the mesh bounds; without a mesh it keeps the collider's default
      // centre and size.
      if (mesh) {
        box->SetCenter(mesh->GetBounds().Center());
        box->SetSize(mesh->GetBounds().Size());
      }
      return;
    }
    case ColliderType::Mesh: {
      if (!mesh || mesh->vertices.empty()) {
        // A hull of no points is no shape: a box keeps the part solid.
        Log::Warning("[CarPartBase] {} has no mesh for its collider; a box is used", GetGameObject()->Name());
        GetGameObject()->AddComponent<BoxCollider>();
        return;
      }
      // Only the vertex positions are handed over, since the collider is made convex and its hull
      // follows from the points alone.
      auto* collider = GetGameObject()->AddComponent<MeshCollider>();
      std::vector<Vec3> points;
      points.reserve(mesh->vertices.size());
      for (const MeshVertex& v : mesh->vertices) points.push_back(v.position);
      collider->SetMesh(std::move(points), {});
      collider->SetConvex(true);
      return;
    }
  }
  // Both cases above return, so this is reached only when ColliderType holds some other value.
  throw std::out_of_range("ColliderType " + std::to_string(static_cast<int32_t>(ColliderType)) +
                          " is not a collider type");
}

}  // namespace Rustwind
