#pragma once
// Authoring: turns a car model into installable parts and their slots. Each
// child of _targetsRef (doors, engine, panels) becomes a part copied under
// _generatedPartsParent and a slot of the same name under _placementParent;
// each child of wheelParents becomes a "WheelPart" slot and its wheel model a
// "WheelPart" part, so every wheel fits every wheel slot.

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace Rustwind {

class CarControllerV2;

class PartGeneratorV2 : public Engine::Component {
  RW_COMPONENT(PartGeneratorV2)
 public:
  Engine::Ref<Engine::Transform> _placementParent;
  Engine::Ref<Engine::Transform> _targetsRef;
  Engine::Ref<Engine::Transform> _generatedPartsParent;
  Engine::Ref<Engine::Transform> wheelParents;

  // The car's authored generator, else one set up from the car's "WheelModels"
  // (wheels) and "Parts" (doors, engine, panels), slots under a new "Placements".
  static PartGeneratorV2* ForCar(CarControllerV2* car);
  // One line per slot and part Generate would make.
  std::vector<std::string> Plan() const;
  void Generate();
  // Removes what Generate made; enableObjects shows the model pieces again.
  void Clear(bool enableObjects);

  static void Reflect(Engine::FieldList<PartGeneratorV2>& f) {
    f.Add("_placementParent", &PartGeneratorV2::_placementParent);
    f.Add("_targetsRef", &PartGeneratorV2::_targetsRef);
    f.Add("_generatedPartsParent", &PartGeneratorV2::_generatedPartsParent);
    f.Add("wheelParents", &PartGeneratorV2::wheelParents);
  }
};

}  // namespace Rustwind
