/*
 * Holds the GLSL sources of the renderer's programs as string constants. None carries a #version
 * line; Prefix supplies it, so the bodies must stay valid in both GLSL 3.30 and ES 3.00. The
 * attribute locations have to match the pointers set in Renderer.cpp, and uniforms are found there
 * by name, so either side must change with the other.
 */
#include "engine/render/Shaders.h"

namespace Engine::Shaders {

// ES fragment shaders have no default precision for float or sampler2DShadow and would not compile
// without these lines. Desktop GLSL needs only the version.
const char* Prefix(bool gles) {
  return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
              : "#version 330 core\n";
}

// Per-instance attributes shared by the mesh shaders: model matrix (3..6),
// base colour (7), emission rgb + smoothness (8). Model matrices and every
// position below are camera-relative (world axes, the camera at the origin),
// so the view matrix inside uViewProj is a rotation only.
#define RW_INSTANCE_INPUTS                        \
  "layout(location = 0) in vec3 aPosition;\n"     \
  "layout(location = 1) in vec3 aNormal;\n"       \
  "layout(location = 2) in vec3 aSmoothNormal;\n" \
  "layout(location = 3) in vec4 iModel0;\n"       \
  "layout(location = 4) in vec4 iModel1;\n"       \
  "layout(location = 5) in vec4 iModel2;\n"       \
  "layout(location = 6) in vec4 iModel3;\n"       \
  "layout(location = 7) in vec4 iColor;\n"        \
  "layout(location = 8) in vec4 iEmission;\n"

// The inverse transpose keeps normals perpendicular under uneven scaling. The shadow lookup moves
// 0.03 units along the normal when the face points at the sun and 0.11 when it is edge-on. Since
// positions are camera-relative, vRel alone gives the fragment stage both distance and eye
// direction.
const char* const kLitVertex = RW_INSTANCE_INPUTS R"(
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uSunDir;
out vec3 vRel;
out vec3 vNormal;
out vec4 vColor;
out vec4 vEmission;
out vec4 vShadow;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  mat3 normalMatrix = transpose(inverse(mat3(model)));
  vNormal = normalize(normalMatrix * aNormal);
  vRel = world.xyz;
  vColor = iColor;
  vEmission = iEmission;
  // Pushing the lookup along the normal keeps lit faces free of shadow acne;
  // faces the low sun grazes need the larger push.
  float grazing = 1.0 - abs(dot(vNormal, uSunDir));
  vShadow = uLightViewProj * vec4(world.xyz + vNormal * (0.03 + 0.08 * grazing), 1.0);
  gl_Position = uViewProj * world;
}
)";

// Adds sun, local lights, emission and fog, then compresses brightness. Points outside the shadow
// map count as lit. Local light falls off as (1 - distance / range) squared, so half the range
// leaves 0.25; a spot with outer cosine 0.8 reaches full strength at 0.87. Linear fog from 50 to
// 150 is 0.5 at distance 100. Colours up to 0.75 pass unchanged and higher ones approach 1: an
// input of 1.0 becomes about 0.91.
const char* const kLitFragment = R"(
in vec3 vRel;
in vec3 vNormal;
in vec4 vColor;
in vec4 vEmission;
in vec4 vShadow;
out vec4 fragColor;

uniform vec3 uSunDir;      // direction the light travels
uniform vec3 uSunColor;    // colour times intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform float uShadowTexel;
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz, range
uniform vec4 uLightColor[8];  // rgb * intensity, type (1 point, 2 spot)
uniform vec4 uLightDir[8];    // spot axis, cos of the outer half-angle
uniform vec3 uFogColor;
uniform vec4 uFog;            // mode (0 off, 1 linear, 2 exp), density, start, end

float SunShadow() {
  if (uShadowOn < 0.5) return 1.0;
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // Four bilinear compares on a rotated grid: soft edges for little cost.
  float t = uShadowTexel;
  float s = texture(uShadowMap, vec3(p.xy + vec2(-0.7, 1.6) * t, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(1.6, 0.7) * t, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(0.7, -1.6) * t, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(-1.6, -0.7) * t, p.z));
  return s * 0.25;
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 base = vColor.rgb;
  float smoothness = vEmission.a;
  vec3 toEye = normalize(-vRel);

  vec3 l = -uSunDir;
  float ndl = max(dot(n, l), 0.0);
  float shadow = SunShadow();
  vec3 h = normalize(l + toEye);
  float specular = pow(max(dot(n, h), 0.0), 8.0 + 56.0 * smoothness) * smoothness * 0.6;
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 color = base * (ambient + uSunColor * ndl * shadow) + uSunColor * specular * shadow * step(0.0, ndl);

  for (int i = 0; i < 8; ++i) {
    if (i >= uLightCount) break;
    vec3 d = uLightPos[i].xyz - vRel;
    float dist = length(d);
    vec3 ld = d / max(dist, 1e-4);
    float att = clamp(1.0 - dist / uLightPos[i].w, 0.0, 1.0);
    att *= att;
    if (uLightColor[i].w > 1.5) {
      float c = dot(-ld, uLightDir[i].xyz);
      float outer = uLightDir[i].w;
      att *= smoothstep(outer, mix(outer, 1.0, 0.35), c);
    }
    float lndl = max(dot(n, ld), 0.0);
    vec3 lh = normalize(ld + toEye);
    float lspec = pow(max(dot(n, lh), 0.0), 8.0 + 56.0 * smoothness) * smoothness * 0.6;
    color += uLightColor[i].rgb * att * (base * lndl + lspec * step(0.0, lndl));
  }
  color += vEmission.rgb;

  if (uFog.x > 0.5) {
    float dist = length(vRel);
    float f = uFog.x < 1.5 ? clamp((dist - uFog.z) / max(uFog.w - uFog.z, 1e-3), 0.0, 1.0)
                           : 1.0 - exp(-uFog.y * uFog.y * dist * dist);
    color = mix(color, uFogColor, f);
  }
  // Soft shoulder: bright sunlit sand rolls off instead of clipping flat.
  vec3 over = max(color - 0.75, 0.0);
  color = min(color, 0.75) + 0.25 * (1.0 - exp(-over * 4.0));
  fragColor = vec4(color, 1.0);
}
)";

// Takes the same inputs as the lit shader so both can use one vertex array; uViewProj receives the
// light's matrix here.
const char* const kShadowVertex = RW_INSTANCE_INPUTS R"(
uniform mat4 uViewProj;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  gl_Position = uViewProj * model * vec4(aPosition, 1.0);
}
)";

// The shadow framebuffer has no colour target, so this output is discarded and only depth is kept.
const char* const kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Pushes each vertex out along its smoothed normal by a width in pixels.
const char* const kOutlineVertex = RW_INSTANCE_INPUTS R"(
uniform mat4 uViewProj;
uniform vec2 uViewport;
uniform float uWidth;
out vec4 vColor;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vec3 wn = normalize(transpose(inverse(mat3(model))) * aSmoothNormal);
  vec4 clip = uViewProj * world;
  vec4 clipN = uViewProj * vec4(wn, 0.0);
  vec2 dir = clipN.xy;
  float len = length(dir);
  dir = len > 1e-5 ? dir / len : vec2(0.0);
  clip.xy += dir * uWidth * 2.0 / uViewport * clip.w;
  gl_Position = clip;
  vColor = iColor;
}
)";

// Unlit and unfogged, so outlines keep their exact colour.
const char* const kFlatFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// A full-screen triangle; each pixel looks up the sky along its view ray.
const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec3 vRay;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
  vRay = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Above the horizon the colour rises quickly towards the zenith; below, it reaches the ground
// colour at a ray height of -1/6. Three powers of the angle to the sun build a tight disc, a halo
// and a wide glow, all faded by uSunVisible.
const char* const kSkyFragment = R"(
in vec3 vRay;
out vec4 fragColor;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunColor;
uniform vec3 uToSun;
uniform float uSunVisible;
void main() {
  vec3 r = normalize(vRay);
  float up = r.y;
  vec3 color;
  if (up >= 0.0) {
    color = mix(uHorizon, uZenith, pow(clamp(up, 0.0, 1.0), 0.55));
  } else {
    color = mix(uHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
  }
  float c = max(dot(r, uToSun), 0.0);
  color += uSunColor * (pow(c, 900.0) * 4.0 + pow(c, 24.0) * 0.35 + pow(c, 4.0) * 0.12) * uSunVisible;
  fragColor = vec4(color, 1.0);
}
)";

// The w component is the full height in world units. With size 2 and aspect 1.5, corner (0.5, 0.5)
// moves 1.5 right and 1 up.
const char* const kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform float uAspect;  // width over height of the quad
out vec4 vColor;
out vec2 vCorner;
void main() {
  vec3 p = iPositionSize.xyz + (uCameraRight * aCorner.x * uAspect + uCameraUp * aCorner.y) * iPositionSize.w;
  gl_Position = uViewProj * vec4(p, 1.0);
  vColor = iColor;
  vCorner = aCorner;
}
)";

// Textured mode reads coverage from the red channel and flips y, because label bitmaps store the
// top row first. Otherwise the quad becomes a round spot, solid to 0.35 of its radius and gone at
// the edge.
const char* const kParticleFragment = R"(
in vec4 vColor;
in vec2 vCorner;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform float uTextured;
void main() {
  float a;
  if (uTextured > 0.5) a = texture(uTexture, vCorner * vec2(1.0, -1.0) + 0.5).r;
  else a = 1.0 - smoothstep(0.35, 1.0, length(vCorner) * 2.0);
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Maps pixels with a top-left origin to clip space: on an 800 by 600 screen, (400, 150) becomes
// (0, 0.5).
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Colour is not premultiplied by alpha, which fits the blend function set in DrawUi.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

}  // namespace Engine::Shaders
