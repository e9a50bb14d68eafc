// The renderer's CPU stage: batching and culling, and camera-relative drawing
// that keeps the seated driver's cockpit still however far down the road.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sky.h"
#include "tests/e2e/GameRun.h"

using namespace Engine;

namespace {

// Matches by camera identity and returns null when the frame holds no view for that camera. The
// pointer leads into the frame, so it is good only as long as the frame's contents are.
const CameraView* ViewOf(const RenderFrame& frame, const Camera* cam) {
  for (size_t i = 0; i < frame.viewCount; ++i)
    if (frame.views[i].camera == cam) return &frame.views[i];
  return nullptr;
}

}  // namespace

TEST(RenderPrepare, BatchesBySubMeshKeepsEachInstancesMaterialAndCullsWhatIsOutOfView) {
  Runtime runtime;
  auto& renderer = runtime.Service<Renderer>();
  renderer.SetShadowsEnabled(false);
  GameObject* camGo = GameObject::Create("Cam");
  auto* cam = camGo->AddComponent<Camera>();
  camGo->GetTransform()->SetPosition(Vec3(0, 1, 0));

  // A two-material mesh between single-material cubes, and one cube behind the camera.
  auto twoParts = std::make_shared<Mesh>();
  // The last argument picks the sub-mesh: one box goes into 0 and another, one unit higher, into
  // 1. The sub-meshes later take the green and blue materials in that order.
  twoParts->Append(*Mesh::Box(), Mat4(1.0f), 0);
  twoParts->Append(*Mesh::Box(), glm::translate(Mat4(1.0f), Vec3(0, 1, 0)), 1);
  twoParts->MarkChanged();
  auto prop = [&](const char* name, Vec3 pos, std::shared_ptr<Mesh> mesh, std::vector<Color> colors) {
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetPosition(pos);
    go->AddComponent<MeshFilter>()->SetMesh(std::move(mesh));
    auto* r = go->AddComponent<MeshRenderer>();
    for (auto& c : colors) r->AddMaterial(Material(name, c));
    return r;
  };
  const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
  // A, B and Behind share this one mesh object, which is what lets A and B fall into a single
  // batch although their colours differ.
  const auto cube = Mesh::Box();
  MeshRenderer* a = prop("A", Vec3(-2, 0, 10), cube, {red});
  MeshRenderer* split = prop("Split", Vec3(0, 0, 10), twoParts, {green, blue});
  MeshRenderer* b = prop("B", Vec3(2, 0, 10), cube, {blue});
  MeshRenderer* behind = prop("Behind", Vec3(0, 0, -10), cube, {red});

  const RenderFrame& frame = renderer.Prepare(800, 600);
  const CameraView* view = ViewOf(frame, cam);
  ASSERT_NE(view, nullptr);
  const InstanceList& lit = view->lit;
  ASSERT_EQ(lit.batches.size(), 3u) << "cube, and each sub-mesh of the split mesh";
  // A and B give one instance each and Split gives two. A fifth would mean that Behind was not
  // culled.
  ASSERT_EQ(lit.instances.size(), 4u);
  std::map<const MeshRenderer*, std::vector<std::pair<uint32_t, Color>>> seen;  // sub-mesh, colour
  uint32_t next = 0;
  // Owners run parallel to instances, so each instance can be traced back to its renderer.
  // Collecting by renderer keeps the checks independent of the order in which batches come out.
  for (const DrawBatch& batch : lit.batches) {
    EXPECT_EQ(batch.first, next) << "batches cover the instance array in order";
    next += batch.count;
    for (uint32_t i = batch.first; i < batch.first + batch.count; ++i)
      seen[lit.owners[i]].emplace_back(batch.submesh, Color(lit.instances[i].color));
  }
  EXPECT_EQ(next, lit.instances.size());
  using Parts = std::vector<std::pair<uint32_t, Color>>;
  EXPECT_EQ(seen[a], (Parts{{0, red}}));
  EXPECT_EQ(seen[b], (Parts{{0, blue}}));
  Parts splitParts = seen[split];
  // The two parts of Split lie in separate batches whose order is not promised, so they are sorted
  // by sub-mesh before the comparison.
  std::sort(splitParts.begin(), splitParts.end(), [](auto& x, auto& y) { return x.first < y.first; });
  EXPECT_EQ(splitParts, (Parts{{0, green}, {1, blue}}));
  EXPECT_EQ(seen.count(behind), 0u);

  // Moving a prop (its transform version changes) moves its instance.
  b->GetTransform()->SetPosition(Vec3(3, 0, 10));
  const RenderFrame& again = renderer.Prepare(800, 600);
  const InstanceList& lit2 = ViewOf(again, cam)->lit;
  int moved = 0;
  for (size_t i = 0; i < lit2.instances.size(); ++i)
    if (lit2.owners[i] == b) {
      // The fourth column is the translation, taken relative to the camera: the prop at (3, 0, 10)
      // minus the camera at (0, 1, 0) gives (3, -1, 10).
      EXPECT_EQ(Vec3(lit2.instances[i].model[3]), Vec3(3, -1, 10));
      ++moved;
    }
  // Exactly one: a stale instance left at the old place would raise the count to two.
  EXPECT_EQ(moved, 1);
}

namespace {

// The game scene with the player seated in the starting car, as the console's
// "seat" does in the game.
struct SeatedDriver : E2E::GameRun {
  Rustwind::CarControllerV2* car = nullptr;
  Camera* camera = nullptr;
  Transform* carRoot = nullptr;
  Quat rotation{1, 0, 0, 0};
  // The car's resting y and z, kept so that PlaceAt changes nothing but x.
  float height = 0, side = 0;

  // The fatal checks return only from this method, so a caller has to wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop as well. Later calls rely on the car, camera and pose stored
  // here.
  void SitIn() {
    Load(1);
    Frames(60);
    car = StarterCar();
    ASSERT_NE(car, nullptr);
    ASSERT_TRUE(Console().Execute("seat"));
    Frames(30);
    camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    carRoot = car->GetTransform();
    ASSERT_TRUE(camera->GetTransform()->IsChildOf(carRoot)) << "the driver's camera rides in the car";
    // The pose is read after the frames that follow seating, and before the body turns kinematic,
    // so it is the one in which the car has come to rest.
    rotation = carRoot->Rotation();
    height = carRoot->Position().y;
    side = carRoot->Position().z;
    car->Body()->SetIsKinematic(true);  // the car stands still wherever it is put
  }
  void PlaceAt(float x) { carRoot->SetPositionAndRotation(Vec3(x, height, side), rotation); }

  // Camera-space vertex positions of what belongs to the cockpit (the car's
  // body and interior, the driver's hands), by renderer and sub-mesh.
  using Cockpit = std::map<std::pair<const MeshRenderer*, uint32_t>, std::vector<Vec3>>;
  Cockpit CockpitInCameraSpace(const CameraView& view) const {
    const Transform* body = carRoot->Find("Body");
    const Transform* interior = carRoot->Find("Interior");
    Cockpit out;
    for (const DrawBatch& batch : view.lit.batches)
      for (uint32_t i = batch.first; i < batch.first + batch.count; ++i) {
        const Transform* t = view.lit.owners[i]->GetTransform();
        // Whatever is outside these three subtrees is skipped, such as the road, which may well
        // differ between the places compared.
        if (!t->IsChildOf(body) && !t->IsChildOf(interior) && !t->IsChildOf(camera->GetTransform())) continue;
        // The model matrix is already relative to the camera and the view only rotates, so no
        // large world coordinate enters this product.
        const Mat4 toCamera = view.view * view.lit.instances[i].model;
        auto& verts = out[{view.lit.owners[i], batch.submesh}];
        // Positions are copied out rather than referred to, because a snapshot is compared after
        // later Prepare calls.
        for (const MeshVertex& v : batch.mesh->vertices) verts.push_back(Vec3(toCamera * Vec4(v.position, 1.0f)));
      }
    return out;
  }
  Cockpit Snapshot() {
    const RenderFrame& frame = runtime.Service<Renderer>().Prepare(1280, 720);
    const CameraView* view = ViewOf(frame, camera);
    EXPECT_NE(view, nullptr);
    // EXPECT does not stop the function, and the ASSERT forms need a void return type, so the null
    // case leaves by hand with an empty result.
    if (!view) return {};
    // A zero translation column shows that the camera's position was taken out of the instance
    // matrices and not left to the view.
    EXPECT_EQ(view->view[3], Vec4(0, 0, 0, 1)) << "the view matrix is a rotation";
    return CockpitInCameraSpace(*view);
  }
};

// Largest distance between matching vertices; every part must be in both.
float LargestGap(const SeatedDriver::Cockpit& a, const SeatedDriver::Cockpit& b) {
  // Equal sizes together with finding each key of a in b prove that both hold the same parts, so b
  // needs no walk of its own.
  EXPECT_EQ(a.size(), b.size());
  // Two empty snapshots also give zero, which is why the test first checks how many parts were
  // captured.
  float gap = 0;
  for (auto& [key, verts] : a) {
    auto it = b.find(key);
    // A missing part is reported as a failure and left out of the gap, and the other parts are
    // still measured.
    if (it == b.end() || it->second.size() != verts.size()) {
      ADD_FAILURE() << key.first->GetGameObject()->Name() << " is missing from one frame";
      continue;
    }
    for (size_t i = 0; i < verts.size(); ++i) gap = std::max(gap, glm::length(verts[i] - it->second[i]));
  }
  return gap;
}

}  // namespace

TEST(CameraRelative, TheSeatedCockpitLooksTheSameAThousandKilometresDownTheRoadAndHoldsStill) {
  SeatedDriver d;
  ASSERT_NO_FATAL_FAILURE(d.SitIn());

  // The reference picture, taken where a float still resolves well under a millimetre.
  d.PlaceAt(1000.0f);
  const auto near = d.Snapshot();
  EXPECT_GT(near.size(), 20u) << "body panels, dashboard, steering wheel, seat and hands are drawn";

  // 1,000 km out a float position steps by 6 cm; the cockpit must not notice.
  d.PlaceAt(1.0e6f);
  const auto far = d.Snapshot();
  // The limit is a tenth of a millimetre, hundreds of times finer than the position step out
  // there, so any world coordinate rounded on its way into the picture would show.
  EXPECT_LT(LargestGap(near, far), 1e-4f);

  // Frames go on with the car standing there: the same picture each time.
  d.Frames(30);  // the road streams in around the car
  d.Frames(1);
  const auto frame1 = d.Snapshot();
  d.Frames(1);
  const auto frame2 = d.Snapshot();
  EXPECT_LT(LargestGap(frame1, frame2), 1e-4f);
  // Neighbouring frames could agree while the picture drifts slowly; comparing with the first
  // snapshot rules that out.
  EXPECT_LT(LargestGap(near, frame2), 1e-4f);
  // Without this the comparisons would also pass if the car had been moved back towards the origin
  // during the frames.
  EXPECT_GT(d.carRoot->Position().x, 0.999e6f) << "the car is still out there";
  EXPECT_EQ(d.log.CountLevel(LogLevel::Error), 0) << d.Problems();
}

TEST(RenderPrepare, NothingWhollyInsideTheFogsOpaqueReachIsDrawn) {
  Runtime runtime;
  auto& renderer = runtime.Service<Renderer>();
  renderer.SetShadowsEnabled(false);
  Sky& sky = runtime.Service<Sky>();
  GameObject* camGo = GameObject::Create("Cam");
  auto* cam = camGo->AddComponent<Camera>();
  // Far enough that the cube at 3000 m can only be dropped by fog, not by the clip plane.
  cam->SetFarClipPlane(5000);
  auto cubeAt = [](float z) {
    GameObject* go = GameObject::Create("Cube");
    go->GetTransform()->SetPosition(Vec3(0, 0, z));
    go->AddComponent<MeshFilter>()->SetMesh(Mesh::Box());
    return go->AddComponent<MeshRenderer>();
  };
  MeshRenderer* near = cubeAt(100);
  // For a one-metre cube the half-diagonal is about 0.87 m: 300.5 - 0.87 = 299.63 is inside the
  // reach, while 302 - 0.87 = 301.13 is beyond it.
  MeshRenderer* edge = cubeAt(300.5f);  // its half-diagonal still reaches inside 300 m
  MeshRenderer* far = cubeAt(302);
  MeshRenderer* distant = cubeAt(3000);
  // Prepares a new frame on each call, so the fog values set just before take effect.
  auto drawn = [&](MeshRenderer* r) {
    const InstanceList& lit = ViewOf(renderer.Prepare(800, 600), cam)->lit;
    return std::count(lit.owners.begin(), lit.owners.end(), r) > 0;
  };
  struct Case {
    FogMode mode;
    float density, end;
    bool near, edge, far, distant;
  };
  // The Exponential row has an end of 0 and the Off row keeps an end of 300, so the table also
  // shows that neither mode goes by the linear end distance.
  const Case cases[] = {
      {FogMode::Linear, 0, 300, true, true, false, false},
      {FogMode::Exponential, 2.4977f / 300.0f, 0, true, true, false, false},  // opaque from 300 m
      {FogMode::Off, 0, 300, true, true, true, true},
  };
  for (const Case& c : cases) {
    sky.fog.mode = c.mode;
    sky.fog.density = c.density;
    sky.fog.start = 40;
    sky.fog.end = c.end;
    EXPECT_EQ(drawn(near), c.near) << static_cast<int>(c.mode);
    EXPECT_EQ(drawn(edge), c.edge) << static_cast<int>(c.mode);
    EXPECT_EQ(drawn(far), c.far) << static_cast<int>(c.mode);
    EXPECT_EQ(drawn(distant), c.distant) << static_cast<int>(c.mode);
  }
}
