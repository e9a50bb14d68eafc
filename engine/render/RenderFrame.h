#pragma once
// What the renderer's CPU stage prepares for one frame, before any GL call:
// per camera the culled and batched instances, lights, particles and labels,
// all camera-relative. Positions are the world position minus the camera's,
// taken in double along the transform hierarchy, so whatever shares the
// camera's parent (the cockpit around a seated driver) lands in the same place
// however far from the origin the car is. The view matrix carries rotation only.
//
// The submit stage uploads `instances` as they stand and draws each batch from
// its range; tests and benchmarks read the same data without a GL context.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class Camera;
class Mesh;
class MeshRenderer;
class WorldLabel;

using DVec3 = glm::dvec3;

// One mesh instance as the GPU reads it.
struct GpuInstance {
  Mat4 model;  // object to camera-relative world (world axes, camera at the origin)
  Vec4 color;
  Vec4 emission;  // rgb, smoothness in a
};

// Instances [first, first + count) of `instances` drawing one sub-mesh.
struct DrawBatch {
  std::shared_ptr<Mesh> mesh;
  uint32_t submesh = 0;
  uint32_t first = 0;
  uint32_t count = 0;
};

struct InstanceList {
  std::vector<GpuInstance> instances;
  std::vector<const MeshRenderer*> owners;  // parallel to instances
  std::vector<DrawBatch> batches;
  void Clear() {
    instances.clear();
    owners.clear();
    batches.clear();
  }
};

struct OutlineDraw {
  std::shared_ptr<Mesh> mesh;
  Mat4 model;
  Color color;
  float width = 4.0f;
};

inline constexpr int kMaxDrawLights = 8;

// The nearest point and spot lights, as the lit shader's uniform arrays take them.
struct LightUniforms {
  int count = 0;
  Vec4 position[kMaxDrawLights];   // camera-relative xyz, range
  Vec4 color[kMaxDrawLights];      // rgb * intensity, type (1 point, 2 spot)
  Vec4 direction[kMaxDrawLights];  // spot axis, cos of the outer half-angle
};

struct LabelDraw {
  const WorldLabel* label = nullptr;
  Vec3 position{0.0f};  // camera-relative
};

struct CameraView {
  Camera* camera = nullptr;
  DVec3 eye{0.0};   // the camera's world position, in double
  Mat4 view{1.0f};  // rotation only
  Mat4 projection{1.0f};
  Mat4 viewProj{1.0f};
  bool shadows = false;  // this view draws the sun's shadow map first
  Mat4 lightViewProj{1.0f};
  InstanceList lit;
  InstanceList shadowCasters;
  std::vector<OutlineDraw> outlines;
  LightUniforms lights;
  std::vector<float> particlesBlended;  // per particle: camera-relative xyz, size, rgba
  std::vector<float> particlesAdditive;
  std::vector<LabelDraw> labels;
};

struct RenderFrame {
  int width = 0;
  int height = 0;
  // The first `viewCount` entries are this frame's cameras in drawing order;
  // entries past it keep their storage for later frames.
  std::vector<CameraView> views;
  size_t viewCount = 0;
};

}  // namespace Engine
