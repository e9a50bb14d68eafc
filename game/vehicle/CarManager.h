#pragma once
// The registry of every live car and of the car templates by id. The first
// one created lives for the whole application; copies that come with a
// reloaded scene remove themselves. Cars register and unregister themselves.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "game/vehicle/TemplateEntry.h"

namespace Rustwind {

class CarControllerV2;

class CarManager : public Engine::Component {
  RW_COMPONENT(CarManager)
 public:
  // The live registry, or null.
  static CarManager* Instance() { return _instance.Get(); }

  // Appends the car unless this very car is already listed.
  void Register(CarControllerV2* car);
  void Unregister(CarControllerV2* car);
  // The first registered car with this id (exact comparison), or null.
  CarControllerV2* GetById(const std::string& id) const;
  // The template registered under the id, or null (logged).
  Engine::GameObject* GetTemplateById(const std::string& id) const;
  // The registered cars, in registration order.
  std::vector<CarControllerV2*> Controllers() const;

  static void Reflect(Engine::FieldList<CarManager>& f) { f.Add("_templates", &CarManager::_templates); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline Engine::Ref<CarManager> _instance;

  std::vector<TemplateEntry> _templates;
  std::unordered_map<std::string, Engine::Ref<Engine::GameObject>> _templateRegistry;
  std::vector<Engine::Ref<CarControllerV2>> controllers;
};

}  // namespace Rustwind
