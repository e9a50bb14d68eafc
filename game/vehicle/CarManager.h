#pragma once
// The registry of every live car and of the car templates by id. The first
// one created lives for the whole application; copies that come with a
// reloaded scene remove themselves. Cars register and unregister themselves.
//
// A car left far behind is parked: it is kept as its save record (template,
// id, pose, fuel) and its objects are destroyed, so an endless drive does not
// pile up cars. It is made again from its template when the player comes
// back near it, or when someone asks for it by id. A car its road segment
// makes again (a parked motorcycle) keeps no record while the player has not
// touched it: it is simply made again with its segment.

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "game/persistence/SavesYG.h"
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
  /// Registers a car that its road segment makes again whenever it comes back:
  /// parked as it was made (not moved, same fuel, parts and empty cargo), it
  /// is destroyed without a record.
  void RegisterRemade(CarControllerV2* car);
  // The first registered car with this id (exact comparison), or null. A
  // parked car with the id is made again and returned.
  CarControllerV2* GetById(const std::string& id);
  // The template registered under the id, or null (logged).
  Engine::GameObject* GetTemplateById(const std::string& id) const;
  // The registered cars, in registration order.
  std::vector<CarControllerV2*> Controllers() const;

  static constexpr float kParkDistance = 200;    ///< (m) a frozen car this far from the player is parked
  static constexpr float kUnparkDistance = 175;  ///< (m) a parked car this near is made again
  /// The parked cars' records, by id (the session save keeps them with the live cars).
  const std::unordered_map<std::string, YG::CarSaveData>& ParkedCars() const { return _parked; }
  /// Parks the car now: its record is kept and its objects are destroyed. False
  /// when the record could not make it again as it is: its template is
  /// unknown, its installed parts differ from the template's, or items lie in
  /// its cargo.
  bool Park(CarControllerV2* car);
  /// Whether the car has exactly the template's parts installed, slot by slot.
  static bool InstalledAsTemplate(const CarControllerV2& car, const Engine::GameObject& carTemplate);
  /// Makes a parked car again from its record; null when none has the id.
  CarControllerV2* Unpark(const std::string& id);

  static void Reflect(Engine::FieldList<CarManager>& f) { f.Add("_templates", &CarManager::_templates); }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static inline Engine::Ref<CarManager> _instance;

  std::vector<TemplateEntry> _templates;
  std::unordered_map<std::string, Engine::Ref<Engine::GameObject>> _templateRegistry;
  std::vector<Engine::Ref<CarControllerV2>> controllers;
  std::unordered_map<std::string, YG::CarSaveData> _parked;
  std::multimap<float, std::string> _parkedByX;  ///< parked ids by world x, the road's axis
  std::unordered_map<std::string, YG::CarData> _asMade;  ///< remade cars by id: their state when made
};

}  // namespace Rustwind
