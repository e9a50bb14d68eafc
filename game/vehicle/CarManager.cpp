#include "game/vehicle/CarManager.h"

#include <algorithm>

#include "game/vehicle/CarControllerV2.h"

namespace Rustwind {

using namespace Engine;

void CarManager::Awake() {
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

void CarManager::Unregister(CarControllerV2* car) {
  std::erase_if(controllers, [car](const Ref<CarControllerV2>& c) { return c.Get() == car || !c; });
}

CarControllerV2* CarManager::GetById(const std::string& id) const {
  for (const auto& c : controllers) {
    CarControllerV2* car = c.Get();
    if (car && car->UniqueId() == id) {
      Log::Info("[CarManager] GetById: found " + id);
      return car;
    }
  }
  Log::Info("[CarManager] GetById: NOT found " + id);
  return nullptr;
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
