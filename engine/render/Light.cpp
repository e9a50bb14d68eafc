/*
 * Keeps a light in the shared render list while enabled; destruction removes it too.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderRegistry.h"

namespace Engine {
Light::~Light() { RenderList<Light>::Remove(this); }
void Light::OnEnable() { RenderList<Light>::Add(this); }
void Light::OnDisable() { RenderList<Light>::Remove(this); }
}  // namespace Engine
