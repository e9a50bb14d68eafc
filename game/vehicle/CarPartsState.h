#pragma once
// The installed parts of one car, in installation order.

#include <vector>

#include "engine/core/Engine.h"

namespace Rustwind {

class CarPartBase;

class CarPartsState : public Engine::Component {
  RW_COMPONENT(CarPartsState)
 public:
  Engine::Event<CarPartBase*> OnAdded;
  Engine::Event<CarPartBase*> OnRemoved;

  void AddPart(CarPartBase* part);
  void RemovePart(CarPartBase* part);
  const std::vector<Engine::Ref<CarPartBase>>& Parts() const { return _carParts; }

  static void Reflect(Engine::FieldList<CarPartsState>& f);

 protected:
  // Listeners that subscribed after early installations see them too.
  void Start() override;

 private:
  std::vector<Engine::Ref<CarPartBase>> _carParts;
};

}  // namespace Rustwind
