/*
 * Flattens the cached collections into one template list on first use, then answers name lookups
 * by a linear scan in which the first match wins.
 */
#include "game/world/PropsManager.h"

namespace Rustwind {

using namespace Engine;

void PropsManager::Validate() {
  // An empty cache leaves the flag unset, so a later lookup tries again.
  if (_initialized || CollectionsCache.empty()) return;
  RObjects.clear();
  for (const RCollection* collection : CollectionsCache)
    if (collection) RObjects.insert(RObjects.end(), collection->RObjects.begin(), collection->RObjects.end());
  _initialized = true;
}

RObject* PropsManager::GetItem(const std::string& ID) {
  Validate();
  for (const Ref<RObject>& o : RObjects)
    if (o && o->GetGameObject()->Name() == ID) return o.Get();
  return nullptr;
}

CarPartBase* PropsManager::GetCarPart(const std::string& ID) {
  Validate();
  for (const Ref<CarPartBase>& p : CarParts)
    if (p && p->GetGameObject()->Name() == ID) return p.Get();
  return nullptr;
}

}  // namespace Rustwind
