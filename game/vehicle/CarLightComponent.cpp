/*
 * Switches single car lamps by activating a light object and recolouring one glass material, with
 * both lamp kinds sharing SetLampGlass.
 */
#include "game/vehicle/CarLightComponent.h"

#include "game/vehicle/CarPartBase.h"

namespace Rustwind {

using namespace Engine;

void SetLampGlass(MeshRenderer* renderer, int32_t materialIndex, const Color& emission, bool on) {
  if (!renderer) return;
  // With three materials, indices 0 to 2 pass, while -1 and 3 are logged and leave the renderer
  // unchanged.
  if (materialIndex < 0 || materialIndex >= renderer->MaterialCount()) {
    Log::Warning("[CarLightV2] {} has no material {} for its lamp glass", renderer->GetGameObject()->Name(),
                 materialIndex);
    return;
  }
  Material& glass = renderer->GetMaterial(materialIndex);
  glass.EnableKeyword("_EMISSION");
  const Color value = on ? emission : Color(0, 0, 0, 1);
  glass.SetColor("_BaseColor", value);
  glass.SetColor("_EmissionColor", value);
}

void CarLightComponent::SetState(bool on) {
  // The two steps are independent: a lamp whose part is gone still switches its light object, and
  // glass is still recoloured when no light is set.
  if (GameObject* light = Light.Get()) light->SetActive(on);
  if (CarPartBase* part = PartRef.Get())
    SetLampGlass(part->GetGameObject()->GetComponentInChildren<MeshRenderer>(true), MaterialIndex, EmissionColorValue,
                 on);
}

void CarLightComponentNonPart::SetState(bool on) {
  GameObject* light = Light.Get();
  if (!light) return;
  light->SetActive(on);
  SetLampGlass(PartRef.Get(), MaterialIndex, EmissionColorValue, on);
}

}  // namespace Rustwind
