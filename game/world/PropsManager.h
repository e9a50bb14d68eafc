#pragma once
// Indexes every loot template and every car-part template by object name, so
// the session restore can make saved loot again from its id.

#include <string>
#include <vector>

#include "game/core/SceneSingleton.h"
#include "game/vehicle/CarPartBase.h"
#include "game/world/RCollection.h"

namespace Rustwind {

class PropsManager : public SceneSingleton<PropsManager> {
  RW_COMPONENT(PropsManager)
 public:
  std::vector<const RCollection*> CollectionsCache;  ///< every collection used anywhere
  std::vector<Engine::Ref<RObject>> RObjects;        ///< every loot template, filled from the collections once
  std::vector<Engine::Ref<CarPartBase>> CarParts;    ///< car-part templates

  static void Reflect(Engine::FieldList<PropsManager>& f) {
    f.Add("CollectionsCache", &PropsManager::CollectionsCache);
    f.Add("RObjects", &PropsManager::RObjects);
    f.Add("CarParts", &PropsManager::CarParts);
  }

  /// The first loot template whose object name is ID, or null.
  RObject* GetItem(const std::string& ID);
  /// The first car-part template whose object name is ID, or null.
  CarPartBase* GetCarPart(const std::string& ID);

 protected:
  void Awake() override { Validate(); }

 private:
  // Fills RObjects from the collections, once, when there are collections.
  void Validate();

  bool _initialized = false;
};

}  // namespace Rustwind
