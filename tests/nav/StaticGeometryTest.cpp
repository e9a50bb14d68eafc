// The static scenery as triangles: which colliders give them, where they lie
// (relative to an origin far down the road too) and which way they face.
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/StaticGeometry.h"

using namespace Engine;

namespace {

// One row of the table: `make` fills a fresh scene, and the loop then expects either no triangles
// at all or one collider whose triangles match the bounds and the facing. Rows with `gives` false
// leave `lo` and `hi` out, since they are not read then.
struct Case {
  const char* what;
  std::function<void()> make;  // builds the scene
  bool gives;                  // whether triangles come back
  Vec3 lo{0.0f}, hi{0.0f};     // the bounds they must span (relative to the origin)
  // A flat open sheet has its centre in its own plane, so the outward test would come to zero and
  // pass for either winding; such rows set this to false and are checked for facing up.
  bool closed = true;          // faces out of a solid, or (open mesh) up
  glm::dvec3 origin{0.0};
};

GameObject* At(const char* name, Vec3 p) {
  auto* o = GameObject::Create(name);
  o->GetTransform()->SetPosition(p);
  return o;
}

TEST(StaticGeometry, GivesTheSolidStaticCollidersInTheBoxFacingOut) {
  const Case cases[] = {
      {"box", [] { At("b", {3, 0.5f, 1})->AddComponent<BoxCollider>()->SetSize({2, 1, 4}); }, true, {2, 0, -1},
       {4, 1, 3}},
      {"scaled box with a centre",
       [] {
         // The scale doubles the centre as well as the size along x: centre 2, half width 1, so x
         // runs from 1 to 3.
         auto* o = At("b", {0, 0, 0});
         o->GetTransform()->SetLocalScale({2, 1, 1});
         auto* c = o->AddComponent<BoxCollider>();
         c->SetCenter({1, 0, 0});
         c->SetSize({1, 2, 2});
       },
       true, {1, -1, -1}, {3, 1, 1}},
      {"sphere", [] { At("s", {3, 1, 0})->AddComponent<SphereCollider>()->SetRadius(0.5f); }, true, {2.5f, 0.5f, -0.5f},
       {3.5f, 1.5f, 0.5f}},
      {"upright capsule",
       [] {
         // The height includes the round caps: 2 m centred at y = 1 spans 0 to 2, not 2.6.
         auto* c = At("c", {0, 1, 3})->AddComponent<CapsuleCollider>();
         c->SetRadius(0.3f);
         c->SetHeight(2);
       },
       true, {-0.3f, 0, 2.7f}, {0.3f, 2, 3.3f}},
      {"capsule along x",
       [] {
         auto* c = At("c", {0, 1, 0})->AddComponent<CapsuleCollider>();
         c->SetRadius(0.5f);
         c->SetHeight(3);
         c->SetDirection(0);
       },
       true, {-1.5f, 0.5f, -0.5f}, {1.5f, 1.5f, 0.5f}},
      {"open mesh wound downward",
       [] {
         // Wound this way the first triangle's normal is (0, -16, 0), so the row passes only if
         // the gathering turns it over.
         At("m", {0, 0, 0})->AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}},
                                                                     {0, 1, 2, 0, 2, 3});
       },
       true, {0, 0, 0}, {4, 0, 4}, false},
      {"convex mesh",
       [] {
         // The index list is empty, so the faces have to come from the four points themselves.
         auto* m = At("m", {0, 0, 0})->AddComponent<MeshCollider>();
         m->SetConvex(true);
         m->SetMesh({{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {0, 2, 0}}, {});
       },
       true, {0, 0, 0}, {2, 2, 2}},
      {"trigger", [] { At("t", {0, 0, 0})->AddComponent<BoxCollider>()->SetIsTrigger(true); }, false},
      {"box on a body",
       [] {
         // The box lies inside the gathered range, so only the body can be what keeps it out.
         auto* o = At("b", {0, 0, 0});
         o->AddComponent<BoxCollider>();
         o->AddComponent<Rigidbody>();
       },
       false},
      {"disabled box", [] { At("b", {0, 0, 0})->AddComponent<BoxCollider>()->SetEnabled(false); }, false},
      {"box outside", [] { At("b", {30, 0, 0})->AddComponent<BoxCollider>(); }, false},
      {"box 1,000 km out", [] { At("b", {1'000'003, 0.5f, 1})->AddComponent<BoxCollider>()->SetSize({2, 1, 4}); },
       true, {2, 0, -1}, {4, 1, 3}, true, {1'000'000.0, 0, 0}},
  };
  for (const Case& c : cases) {
    Runtime rt;
    c.make();
    StaticTriangles out;
    // The range is relative to the origin: a box at x = 1,000,003 seen from 1,000,000 lies at 3
    // and is found, while one at 30 is not.
    GatherStaticTriangles(c.origin, {-10, -10, -10}, {10, 10, 10}, out);
    if (!c.gives) {
      EXPECT_TRUE(out.triangles.empty()) << c.what;
      EXPECT_EQ(out.colliders, 0) << c.what;
      continue;
    }
    ASSERT_FALSE(out.triangles.empty()) << c.what;
    EXPECT_EQ(out.colliders, 1) << c.what;
    Vec3 lo(1e9f), hi(-1e9f), centre(0.0f);
    const size_t n = out.vertices.size() / 3;
    auto vertex = [&](int i) { return glm::make_vec3(&out.vertices[static_cast<size_t>(i) * 3]); };
    for (size_t i = 0; i < n; ++i) {
      lo = glm::min(lo, vertex(static_cast<int>(i)));
      hi = glm::max(hi, vertex(static_cast<int>(i)));
      centre += vertex(static_cast<int>(i)) / static_cast<float>(n);
    }
    // With so small a tolerance, round shapes need vertices right at their extremes along each
    // axis.
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(lo[k], c.lo[k], 1e-4f) << c.what << " axis " << k;
      EXPECT_NEAR(hi[k], c.hi[k], 1e-4f) << c.what << " axis " << k;
    }
    for (size_t t = 0; t + 2 < out.triangles.size(); t += 3) {
      const Vec3 a = vertex(out.triangles[t]), b = vertex(out.triangles[t + 1]), d = vertex(out.triangles[t + 2]);
      // A triangle without area has a zero normal, which passes the closed check but fails the
      // open one.
      const Vec3 normal = glm::cross(b - a, d - a);
      if (c.closed) EXPECT_GE(glm::dot(normal, (a + b + d) / 3.0f - centre), 0.0f) << c.what << " triangle " << t / 3;
      else EXPECT_GT(normal.y, 0.0f) << c.what << " triangle " << t / 3;
    }
  }
}

}  // namespace
