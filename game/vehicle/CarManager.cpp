#include "game/vehicle/CarManager.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "game/input/PlayerInput.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarItemContainer.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartsState.h"
#include "game/vehicle/CarRotationFix.h"

namespace Rustwind {

using namespace Engine;

void CarManager::Awake() {
  // A second manager destroys its object before touching the shared instance, and OnDestroy clears
  // the instance only for its holder, so the first one stays in place.
  if (CarManager* kept = Instance(); kept && kept != this) {
    Destroy(GetGameObject());
    return;
  }
  _templateRegistry.clear();
  for (const TemplateEntry& entry : _templates) {
    // A duplicate id is a content error; keeping the first still lets every car register and save.
    if (!_templateRegistry.emplace(entry.Id, entry.Template).second)
      Log::Error("[CarManager] Duplicate template id «" + entry.Id + "», keeping the first");
  }
  _instance = this;
  DontDestroyOnLoad(GetGameObject());
}

void CarManager::OnDestroy() {
  if (_instance.Get() == this) _instance = nullptr;
}

void CarManager::Register(CarControllerV2* car) {
  if (!car) return;
  for (const auto& c : controllers)
    if (c.Get() == car) return;
  controllers.emplace_back(car);
}

void CarManager::RegisterRemade(CarControllerV2* car) {
  if (!car) return;
  Register(car);
  _asMade[car->UniqueId()] = car->GetData();
}

namespace {

// Still as its segment made it: settled where it was put (a few centimetres
// of settling allowed), turned no more than a few degrees, with its fuel.
bool AsMade(const YG::CarData& now, const YG::CarData& made) {
  constexpr float kMoved = 0.5f;     // (m)
  constexpr float kTurned = 0.996f;  // cos of about 5 degrees between the two rotations
  const float dot = std::abs(glm::dot(now.ObjectData.Rotation, made.ObjectData.Rotation));
  return glm::distance(now.ObjectData.Position, made.ObjectData.Position) <= kMoved && dot >= kTurned &&
         now.Fuel == made.Fuel;
}

}  // namespace

void CarManager::Unregister(CarControllerV2* car) {
  // Dead references go in the same sweep. A car not listed changes nothing, which matters because
  // Park unregisters it before the car's own OnDestroy does so again.
  std::erase_if(controllers, [car](const Ref<CarControllerV2>& c) { return c.Get() == car || !c; });
}

CarControllerV2* CarManager::GetById(const std::string& id) {
  for (const auto& c : controllers) {
    CarControllerV2* car = c.Get();
    if (car && car->UniqueId() == id) {
      Log::Info("[CarManager] GetById: found " + id);
      return car;
    }
  }
  // A parked car is rebuilt on the spot, so this lookup can create an object and change both
  // parked containers.
  if (_parked.count(id)) {
    Log::Info("[CarManager] GetById: found " + id);
    return Unpark(id);
  }
  Log::Info("[CarManager] GetById: NOT found " + id);
  return nullptr;
}

void CarManager::Update() {
  FPSController* player = FPSController::Instance();
  if (!player) return;
  const Vec3 at = player->GetTransform()->Position();
  PlayerInput* router = PlayerInput::Instance();
  const CarControllerV2* seated = router ? router->CurrentCar() : nullptr;

  // Live cars are only those near the player, so this pass stays short.
  std::vector<CarControllerV2*> far;
  for (const auto& c : controllers) {
    CarControllerV2* car = c.Get();
    if (!car || car == seated) continue;
    const Rigidbody* body = car->Body();
    if (!body || !body->IsKinematic()) continue;  // only frozen cars, which nothing moves
    if (glm::distance(car->GetTransform()->Position(), at) > kParkDistance) far.push_back(car);
  }
  // Parking waits until the walk is over, because Park erases from controllers and would
  // invalidate the loop's iterators.
  for (CarControllerV2* car : far) Park(car);

  // Parked cars near the player along the road, found through the index by x.
  std::vector<std::string> near;
  // A car within reach in space is also within reach along x, so this window misses none; the full
  // distance then drops those too far off on the other axes.
  for (auto it = _parkedByX.lower_bound(at.x - kUnparkDistance);
       it != _parkedByX.end() && it->first <= at.x + kUnparkDistance; ++it) {
    const YG::CarSaveData& record = _parked.at(it->second);
    if (glm::distance(record.Data.ObjectData.Position, at) <= kUnparkDistance) near.push_back(it->second);
  }
  for (const std::string& id : near) Unpark(id);
}

namespace {

// What is installed where: (slot id, part id) pairs, sorted.
using Fitting = std::vector<std::pair<std::string, std::string>>;

Fitting Sorted(Fitting f) {
  std::sort(f.begin(), f.end());
  return f;
}

}  // namespace

bool CarManager::InstalledAsTemplate(const CarControllerV2& car, const GameObject& carTemplate) {
  // The parked record holds pose and fuel only, and a copy of the template
  // comes back with the template's parts: any other set (doors alone, a spare
  // wheel) would be lost, whether or not it provides a condition.
  Fitting now, original;
  if (const CarPartsState* parts = car.Parts())
    for (const Ref<CarPartBase>& ref : parts->Parts())
      if (const CarPartBase* part = ref.Get()) now.emplace_back(part->AttachedID, part->ID);
  for (const CarPartBase* part : carTemplate.GetComponentsInChildren<CarPartBase>(true))
    if (part->PrePlaced) original.emplace_back(part->AttachedID, part->ID);
  return Sorted(std::move(now)) == Sorted(std::move(original));
}

bool CarManager::Park(CarControllerV2* car) {
  if (!car) return false;
  auto entry = _templateRegistry.find(car->TemplateId);
  GameObject* carTemplate = entry == _templateRegistry.end() ? nullptr : entry->second.Get();
  if (!carTemplate) return false;
  // A car that would come back different stays (frozen).
  if (!InstalledAsTemplate(*car, *carTemplate)) return false;
  // Nor does it hold what lies in its cargo, which would go with its objects.
  for (const CarItemContainer* cargo : car->GetGameObject()->GetComponentsInChildren<CarItemContainer>())
    if (!cargo->Items().empty()) return false;
  YG::CarSaveData record{car->UniqueId(), car->TemplateId, car->GetData()};
  const float x = record.Data.ObjectData.Position.x;
  const std::string id = record.UniqueId;
  Unregister(car);
  Destroy(car->GetGameObject());
  // Untouched, its segment makes it again as it is: nothing to keep.
  if (auto made = _asMade.find(id); made != _asMade.end()) {
    const bool untouched = AsMade(record.Data, made->second);
    _asMade.erase(made);
    if (untouched) return true;
  }
  _parked[id] = std::move(record);
  _parkedByX.emplace(x, id);
  return true;
}

CarControllerV2* CarManager::Unpark(const std::string& id) {
  auto found = _parked.find(id);
  if (found == _parked.end()) return nullptr;
  const YG::CarSaveData record = std::move(found->second);
  _parked.erase(found);
  const float x = record.Data.ObjectData.Position.x;
  // Several parked cars may share one x, so the id picks the entry to erase.
  for (auto [it, end] = _parkedByX.equal_range(x); it != end; ++it)
    if (it->second == id) {
      _parkedByX.erase(it);
      break;
    }

  GameObject* carTemplate = GetTemplateById(record.PrefabId);
  if (!carTemplate) return nullptr;
  const YG::ObjectData& pose = record.Data.ObjectData;
  GameObject* copy = Instantiate(carTemplate, pose.Position, Quat(1, 0, 0, 0));  // SetData turns it
  CarControllerV2* car = copy ? copy->GetComponent<CarControllerV2>() : nullptr;
  if (!car) return nullptr;
  // The copy starts with an id of its own; the parked id must replace it for GetById to find the
  // car again.
  car->OverwriteUniqueId(record.UniqueId);
  Register(car);
  car->SetData(record.Data);
  // Frozen as it was left, until the player comes close.
  CarRotationFix::Freeze(car->Body());
  return car;
}

GameObject* CarManager::GetTemplateById(const std::string& id) const {
  auto it = _templateRegistry.find(id);
  if (it == _templateRegistry.end() || !it->second) {
    Log::Error("[CarManager] Template with id «" + id + "» not found");
    return nullptr;
  }
  return it->second.Get();
}

std::vector<CarControllerV2*> CarManager::Controllers() const {
  std::vector<CarControllerV2*> out;
  out.reserve(controllers.size());
  for (const auto& c : controllers)
    if (CarControllerV2* car = c.Get()) out.push_back(car);
  return out;
}

}  // namespace Rustwind
