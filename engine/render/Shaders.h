#pragma once
// GLSL sources of the renderer, written once for desktop GL 3.3 and GL ES 3:
// only the `#version` prefix differs, chosen at load.

namespace Engine::Shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kOutlineVertex;
extern const char* const kFlatFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

// "#version 330 core" or "#version 300 es" with default precisions.
const char* Prefix(bool gles);

}  // namespace Engine::Shaders
