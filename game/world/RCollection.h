#pragma once
// A weighted set of loot templates, a plain content asset shared by every
// spawner that names it (templates/loot/*.json):
//   {"Probability": 2, "MinObjects": 1, "MaxObjects": 3,
//    "RObjects": ["templates/items/medkit.json", ...]}
// Each entry is an object template whose root carries an RObject.

#include <vector>

#include "engine/core/Engine.h"
#include "game/world/RObject.h"

namespace Rustwind {

struct RCollection {
  float Probability = 1.0f;                    ///< weight of the whole collection
  std::vector<Engine::Ref<RObject>> RObjects;  ///< the loot templates, in draw order
  int MinObjects = 1;                          ///< for authors; spawning does not read it
  int MaxObjects = 1;                          ///< caps every member's count in one spawner

  static void Reflect(Engine::FieldList<RCollection>& f) {
    f.Add("Probability", &RCollection::Probability);
    f.Add("RObjects", &RCollection::RObjects);
    f.Add("MinObjects", &RCollection::MinObjects);
    f.Add("MaxObjects", &RCollection::MaxObjects);
  }
};

}  // namespace Rustwind
