#pragma once
// Fills its segment's area with loot. The restore of a saved segment marks it
// loaded so it does not generate a second time.

#include "engine/core/Engine.h"

namespace Rustwind {

class CollectionSpawner : public Engine::Component {
  RW_COMPONENT(CollectionSpawner)
 public:
  bool IsLoaded = false;  ///< a loaded spawner never generates
};

}  // namespace Rustwind
