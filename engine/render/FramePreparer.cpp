/*
 * Turns the live render lists into draw data for each camera. Prepare orders the cameras by depth
 * and runs PrepareView on each, which sets the eye and matrices first because shadow fitting,
 * culling and collecting read them. Object positions are summed in double and become floats only
 * after the eye is subtracted, so the results are relative to the camera. Meshes go through a
 * Batcher, which needs Begin, then BatchesOf and Add, then Finish. Views and scratch vectors are
 * reused between frames, so old contents must be cleared before refilling.
 */
#include "engine/render/FramePreparer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Sky.h"
#include "engine/render/WorldLabel.h"

namespace Engine {

namespace {

// Plane-sphere test against the six frustum planes of a view-projection.
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    // glm stores columns, so the transpose makes t[0] to t[3] the rows of m. Each plane is then
    // one clip condition, such as w + x >= 0 for the left side.
    const Mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    // Unit normals make the plane equation a true distance, which Visible compares with a radius.
    for (auto& p : planes) p /= glm::length(Vec3(p));
  }
  // Rejects a sphere only when it lies wholly behind one plane. One just outside a corner may
  // still pass, which costs a draw but loses nothing visible.
  bool Visible(const Vec3& c, float r) const {
    for (auto& p : planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

Vec3 Relative(const DVec3& world, const DVec3& eye) { return Vec3(world - eye); }

}  // namespace

DVec3 PreciseWorldPosition(const Transform* t) {
  // world(t) = world(parent) + parent's world rotation-and-scale * local(t).
  // That matrix does not depend on where the parent stands, so it is the same
  // float matrix near the origin and far from it; only the sum is in double.
  DVec3 p(0.0);
  // Climbs to the root, whose local position is added last. A child at local x = 1 under a root at
  // x = 1000 with scale 2 gives 2 + 1000 = 1002.
  const Transform* node = t;
  for (const Transform* parent = t->Parent(); parent; node = parent, parent = parent->Parent())
    p += glm::dmat3(glm::mat3(parent->LocalToWorldMatrix())) * DVec3(node->LocalPosition());
  return p + DVec3(node->LocalPosition());
}

// ---------------------------------------------------------------- batching

void FramePreparer::Batcher::Begin(InstanceList& target) {
  list = &target;
  list->Clear();
  pending.clear();
  pendingOwners.clear();
  pendingBatch.clear();
  // Makes the slots of earlier lists stale without clearing the map. A new slot holds 0, which the
  // first Begin has already moved past.
  ++stamp;
}

// A mesh's sub-meshes get consecutive batches on its first appearance, so callers add the sub-mesh
// index to the result. Valid only until Finish, which removes empty batches.
uint32_t FramePreparer::Batcher::BatchesOf(const std::shared_ptr<Mesh>& mesh) {
  Slot& slot = slots[mesh.get()];
  if (slot.stamp != stamp) {
    slot.stamp = stamp;
    slot.firstBatch = static_cast<uint32_t>(list->batches.size());
    for (size_t i = 0; i < mesh->submeshes.size(); ++i)
      list->batches.push_back(DrawBatch{mesh, static_cast<uint32_t>(i), 0, 0});
  }
  return slot.firstBatch;
}

void FramePreparer::Batcher::Add(uint32_t batch, const GpuInstance& instance, const MeshRenderer* owner) {
  pending.push_back(instance);
  pendingOwners.push_back(owner);
  pendingBatch.push_back(batch);
  ++list->batches[batch].count;
}

void FramePreparer::Batcher::Finish() {
  auto& batches = list->batches;
  cursor.resize(batches.size());
  // Running totals give each batch its range: counts 2, 0, 3 give first = 0, 2, 2. The cursor
  // copies advance while instances are placed, and first stays put.
  uint32_t next = 0;
  for (size_t b = 0; b < batches.size(); ++b) {
    batches[b].first = next;
    cursor[b] = next;
    next += batches[b].count;
  }
  list->instances.resize(pending.size());
  list->owners.resize(pending.size());
  for (size_t i = 0; i < pending.size(); ++i) {
    const uint32_t at = cursor[pendingBatch[i]]++;
    list->instances[at] = pending[i];
    list->owners[at] = pendingOwners[i];
  }
  // Must follow the placing loop, because pendingBatch refers to batches by their index before
  // this removal.
  std::erase_if(batches, [](const DrawBatch& b) { return b.count == 0; });
  // Meshes gone for a while leave the table.
  if (slots.size() > 4 * batches.size() + 256)
    std::erase_if(slots, [this](const auto& s) { return s.second.stamp != stamp; });
  list = nullptr;
}

// ---------------------------------------------------------------- frame

void FramePreparer::Prepare(RenderFrame& frame, int width, int height, const Sky& sky, bool shadowsEnabled) {
  frame.width = width;
  frame.height = height;
  cameras_ = RenderList<Camera>::Items();
  std::stable_sort(cameras_.begin(), cameras_.end(), [](Camera* a, Camera* b) { return a->Depth() < b->Depth(); });
  frame.viewCount = cameras_.size();
  // Grows but never shrinks, so the views keep their buffers; only the first viewCount entries
  // belong to this frame.
  if (frame.views.size() < cameras_.size()) frame.views.resize(cameras_.size());
  for (size_t i = 0; i < cameras_.size(); ++i) {
    frame.views[i].camera = cameras_[i];
    // Only the first camera draws the sun's shadow map; later ones overlay.
    PrepareView(frame.views[i], sky, shadowsEnabled && i == 0);
  }
}

void FramePreparer::PrepareView(CameraView& view, const Sky& sky, bool withShadows) {
  const Camera& cam = *view.camera;
  const Transform* t = cam.GetTransform();
  view.eye = PreciseWorldPosition(t);
  view.view = cam.RotationViewMatrix();
  view.projection = cam.ProjectionMatrix();
  view.viewProj = view.projection * view.view;
  view.shadows = withShadows;
  if (withShadows) ShadowFrustum(view, sky);
  CollectMeshes(view, sky.FogOpaqueDistance());
  CollectLights(view);
  CollectParticles(view);
  CollectLabels(view);
}

void FramePreparer::ShadowFrustum(CameraView& view, const Sky& sky) const {
  const Transform* t = view.camera->GetTransform();
  const Vec3 dir = sky.SunDirection();
  // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical sun
  // uses forward instead.
  const Vec3 up = std::abs(dir.y) > 0.99f ? Math::kForward : Math::kUp;
  // Snap the centre to whole texels of a grid fixed in the world (in double),
  // so shadows neither crawl as the camera moves nor depend on the distance
  // from the origin.
  const glm::dmat3 toLight(glm::mat3(glm::lookAtLH(Vec3(0.0f), dir, up)));
  // One texel covers 80 m / 2048 = 0.0390625 m, so a light-space x of 1.0 snaps to 25 texels,
  // 0.9765625.
  const double texel = 2.0 * kShadowRadius / kShadowMapSize;
  // The centre sits 24 m ahead of the eye, which spends more of the map on what the camera faces.
  DVec3 ls = toLight * (view.eye + DVec3(t->Forward() * (kShadowRadius * 0.6f)));
  ls.x = std::floor(ls.x / texel) * texel;
  ls.y = std::floor(ls.y / texel) * texel;
  const Vec3 centre = Relative(glm::inverse(toLight) * ls, view.eye);
  // The light's eye stands 150 m back from the centre, so the depth range 1 to 300 covers 149 m
  // before it and 150 m beyond.
  const Mat4 lightView = glm::lookAtLH(centre - dir * 150.0f, centre, up);
  const Mat4 proj = glm::orthoLH_NO(-kShadowRadius, kShadowRadius, -kShadowRadius, kShadowRadius, 1.0f, 300.0f);
  view.lightViewProj = proj * lightView;
}

void FramePreparer::CollectMeshes(CameraView& view, float fogOpaque) {
  const Frustum frustum(view.viewProj);
  const int mask = view.camera->CullingMask();
  litBatcher_.Begin(view.lit);
  if (view.shadows) shadowBatcher_.Begin(view.shadowCasters);
  else view.shadowCasters.Clear();
  view.outlines.clear();
  const float shadowReach = kShadowRadius * 2.0f;

  for (MeshRenderer* r : RenderList<MeshRenderer>::Items()) {
    GameObject* go = r->GetGameObject();
    // The & 31 keeps the shift within the mask's bits, so layer 33 counts as layer 1. An object
    // the mask hides can still cast a shadow.
    const bool drawn = ((mask >> (go->Layer() & 31)) & 1) != 0;
    const bool casts = view.shadows && r->CastShadows();
    if (!drawn && !casts) continue;
    MeshFilter* f = r->Filter();
    if (!f) continue;
    const std::shared_ptr<Mesh>& mesh = f->GetMesh();
    if (!mesh || mesh->vertices.empty()) continue;

    const Transform* t = go->GetTransform();
    MeshRenderer::DrawCache& c = r->RenderCache();
    // The cached values do not depend on the camera, so all views share them until the transform
    // or mesh changes.
    if (!c.valid || c.transformVersion != t->Version() || c.mesh != mesh.get() || c.meshVersion != mesh->Version()) {
      const Mat4& world = t->LocalToWorldMatrix();
      const Bounds& b = mesh->GetBounds();
      const Vec3 s = t->LossyScale();
      c.valid = true;
      c.transformVersion = t->Version();
      c.mesh = mesh.get();
      c.meshVersion = mesh->Version();
      c.worldPosition = PreciseWorldPosition(t);
      c.linear = glm::mat3(world);
      c.centreOffset = c.linear * b.Center();
      // The largest absolute scale keeps the sphere big enough under uneven or mirrored scaling:
      // extents (1, 2, 2) have length 3, and scale (1, -2, 1) makes the radius 6.
      c.radius = glm::length(b.Extents()) * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    }
    const Vec3 origin = Relative(c.worldPosition, view.eye);
    const Vec3 centre = origin + c.centreOffset;
    // Whatever lies wholly inside the fog's opaque reach would draw as fog colour.
    const bool inView = drawn && glm::length(centre) - c.radius <= fogOpaque && frustum.Visible(centre, c.radius);
    // Tested apart from the view frustum, since an object behind the camera can throw its shadow
    // into view.
    const bool inShadow = casts && glm::length(centre) <= shadowReach + c.radius;
    if (!inView && !inShadow) continue;

    GpuInstance inst;
    inst.model = Mat4(c.linear);
    inst.model[3] = Vec4(origin, 1.0f);
    const uint32_t litFirst = inView ? litBatcher_.BatchesOf(mesh) : 0;
    const uint32_t shadowFirst = inShadow ? shadowBatcher_.BatchesOf(mesh) : 0;
    const auto& mats = r->Materials();
    const Material* lastSurface = nullptr;
    size_t slot = 0;
    // When surface materials run out, the last one repeats: materials A, outline, B on three
    // sub-meshes give A, B, B. With no surface material at all, the defaults below apply.
    for (size_t i = 0; i < mesh->submeshes.size(); ++i) {
      // Sub-mesh i takes the i-th surface material; outline materials take no sub-mesh.
      const Material* m = nullptr;
      while (slot < mats.size() && mats[slot].IsOutline()) ++slot;
      if (slot < mats.size()) m = &mats[slot++];
      if (!m) m = lastSurface;
      lastSurface = m;
      // Skipped only after its material is taken, so later sub-meshes keep their pairing.
      if (mesh->submeshes[i].empty()) continue;
      inst.color = m ? m->color : Color(1.0f);
      inst.emission = Vec4(m && m->emission ? Vec3(m->emissionColor) : Vec3(0.0f), m ? m->smoothness : 0.3f);
      if (inView) litBatcher_.Add(litFirst + static_cast<uint32_t>(i), inst, r);
      if (inShadow) shadowBatcher_.Add(shadowFirst + static_cast<uint32_t>(i), inst, r);
    }
    // Only the first outline material counts.
    if (inView)
      for (auto& m : mats)
        if (m.IsOutline()) {
          view.outlines.push_back({mesh, inst.model, m.color, m.GetFloat("_OutlineWidth", 4.0f)});
          break;
        }
  }
  litBatcher_.Finish();
  if (view.shadows) shadowBatcher_.Finish();
}

void FramePreparer::CollectLights(CameraView& view) {
  auto& near = nearLights_;
  near.clear();
  for (Light* l : RenderList<Light>::Items()) {
    if (l->Type() == LightType::Directional || l->Intensity() <= 0) continue;
    // Ranks by distance to the edge of the light's range, negative when the eye is inside it. A
    // lamp 30 m away with range 25 scores 5 and beats one 12 m away with range 2, which scores 10.
    const float d = glm::length(Relative(PreciseWorldPosition(l->GetTransform()), view.eye)) - l->Range();
    near.emplace_back(d, l);
  }
  std::sort(near.begin(), near.end(), [](auto& a, auto& b) { return a.first < b.first; });
  LightUniforms& u = view.lights;
  // Lights beyond the limit are dropped, and array entries past count keep old values.
  u.count = std::min<int>(kMaxDrawLights, static_cast<int>(near.size()));
  for (int i = 0; i < u.count; ++i) {
    const Light* l = near[static_cast<size_t>(i)].second;
    const Transform* lt = l->GetTransform();
    u.position[i] = Vec4(Relative(PreciseWorldPosition(lt), view.eye), std::max(l->Range(), 0.01f));
    u.color[i] = Vec4(Vec3(l->GetColor()) * l->Intensity(), l->Type() == LightType::Spot ? 2.0f : 1.0f);
    // Stores the cosine of the half angle: a 60 degree cone gives cos 30, about 0.866.
    u.direction[i] = Vec4(lt->Forward(), std::cos(glm::radians(std::clamp(l->SpotAngle(), 1.0f, 179.0f) * 0.5f)));
  }
}

void FramePreparer::CollectParticles(CameraView& view) const {
  view.particlesBlended.clear();
  view.particlesAdditive.clear();
  for (ParticleEffect* e : RenderList<ParticleEffect>::Items()) {
    auto& out = e->Additive() ? view.particlesAdditive : view.particlesBlended;
    // Particles live in world floats; only the subtraction is done in double.
    for (auto& p : e->Particles()) {
      const Color col = e->ColorOf(p);
      const Vec3 rel = Relative(DVec3(p.position), view.eye);
      // Eight floats per particle: relative position, size, then colour with alpha.
      out.insert(out.end(), {rel.x, rel.y, rel.z, e->Size(p), col.r, col.g, col.b, col.a});
    }
  }
}

void FramePreparer::CollectLabels(CameraView& view) const {
  view.labels.clear();
  for (WorldLabel* w : RenderList<WorldLabel>::Items())
    if (!w->GetText().empty()) view.labels.push_back({w, Relative(PreciseWorldPosition(w->GetTransform()), view.eye)});
}

}  // namespace Engine
