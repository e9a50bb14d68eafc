#pragma once
// The renderer's showcase: a dusty desert road at golden hour with a low-poly
// car, its headlights, an outlined fuel canister with a label, dust, roadside
// props and mesas fading into the haze. Also the scene of the render tests and
// benchmarks.

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace Engine {

struct ShowcaseOptions {
  int props = 60;      ///< roadside props (rocks, barrels, posts, cacti)
  float hour = 17.4f;  ///< time of day
  uint32_t seed = 7;
};

// Colours the checks of the render tests look for.
namespace ShowcaseColors {
inline const Color kOutline{1.0f, 0.85f, 0.1f, 1.0f};
inline const Color kCarBody{0.72f, 0.2f, 0.12f, 1.0f};
}  // namespace ShowcaseColors

// Creates the showcase objects in the given (active, loading) scene.
void BuildShowcase(Scene& scene, const ShowcaseOptions& options = {});

}  // namespace Engine
