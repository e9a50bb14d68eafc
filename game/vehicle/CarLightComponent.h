#pragma once
// One lamp of a car: the light source and the glass that glows with it. A
// headlight's glass belongs to the installed headlight part; a tail light's
// glass is a material of the car body itself.

#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "game/vehicle/CarPartBase.h"

namespace Rustwind {

// Switches the glass material of a lamp: glowing in `emission` when lit,
// opaque black when dark. A material index past the renderer's list is
// reported and skipped.
void SetLampGlass(Engine::MeshRenderer* renderer, int32_t materialIndex, const Engine::Color& emission, bool on);

// A headlight, provided by an installable part.
struct CarLightComponent {
  Engine::Ref<Engine::GameObject> Light;  ///< switched on and off as a whole
  Engine::Ref<CarPartBase> PartRef;       ///< the installed headlight part; refreshed from the conditions
  int32_t MaterialIndex = 0;              ///< the glass among the part renderer's materials
  Engine::Color EmissionColorValue{1, 1, 1, 1};

  void SetState(bool on);

  static void Reflect(Engine::FieldList<CarLightComponent>& f) {
    f.Add("Light", &CarLightComponent::Light);
    f.Add("PartRef", &CarLightComponent::PartRef);
    f.Add("MaterialIndex", &CarLightComponent::MaterialIndex);
    f.Add("EmissionColorValue", &CarLightComponent::EmissionColorValue);
  }
};

// A tail light: glass on the car body. Without a light source it is left alone.
struct CarLightComponentNonPart {
  Engine::Ref<Engine::GameObject> Light;
  Engine::Ref<Engine::MeshRenderer> PartRef;  ///< the body renderer carrying the glass
  int32_t MaterialIndex = 0;
  Engine::Color EmissionColorValue{1, 0, 0, 1};

  void SetState(bool on);

  static void Reflect(Engine::FieldList<CarLightComponentNonPart>& f) {
    f.Add("Light", &CarLightComponentNonPart::Light);
    f.Add("PartRef", &CarLightComponentNonPart::PartRef);
    f.Add("MaterialIndex", &CarLightComponentNonPart::MaterialIndex);
    f.Add("EmissionColorValue", &CarLightComponentNonPart::EmissionColorValue);
  }
};

}  // namespace Rustwind
