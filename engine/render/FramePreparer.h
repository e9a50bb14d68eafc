#pragma once
// The renderer's CPU stage: walks the live render lists once per camera and
// fills a RenderFrame (culling, batching, instance data, light uniforms,
// particles, labels). No GL here.

#include <unordered_map>
#include <vector>

#include "engine/render/RenderFrame.h"

namespace Engine {

class Light;
class Sky;
class Transform;

// A transform's world position in double: the float local positions summed
// through each parent's float rotation-and-scale. Two objects under the same
// far-away parent differ by exactly their offsets below it.
DVec3 PreciseWorldPosition(const Transform* t);

// Metres around the view that the sun's shadow map covers.
inline constexpr float kShadowRadius = 40.0f;
inline constexpr int kShadowMapSize = 2048;

class FramePreparer {
 public:
  void Prepare(RenderFrame& frame, int width, int height, const Sky& sky, bool shadowsEnabled);

 private:
  // Groups instances by mesh and sub-mesh without a map per frame: batches of
  // a list are numbered as their mesh first appears, instances are counted
  // per batch and then placed by a counting sort, in the order they came.
  struct Batcher {
    struct Slot {
      uint32_t stamp = 0;
      uint32_t firstBatch = 0;
    };
    std::unordered_map<const Mesh*, Slot> slots;
    std::vector<GpuInstance> pending;
    std::vector<const MeshRenderer*> pendingOwners;
    std::vector<uint32_t> pendingBatch;
    std::vector<uint32_t> cursor;
    uint32_t stamp = 0;
    InstanceList* list = nullptr;

    void Begin(InstanceList& target);
    // The first batch index of this mesh's sub-meshes in the current list.
    uint32_t BatchesOf(const std::shared_ptr<Mesh>& mesh);
    void Add(uint32_t batch, const GpuInstance& instance, const MeshRenderer* owner);
    void Finish();
  };

  void PrepareView(CameraView& view, const Sky& sky, bool withShadows);
  void ShadowFrustum(CameraView& view, const Sky& sky) const;
  void CollectMeshes(CameraView& view, float fogOpaque);
  void CollectLights(CameraView& view);
  void CollectParticles(CameraView& view) const;
  void CollectLabels(CameraView& view) const;

  Batcher litBatcher_, shadowBatcher_;
  std::vector<std::pair<float, const Light*>> nearLights_;
  std::vector<Camera*> cameras_;
};

}  // namespace Engine
