/*
 * Checks the render components through their state alone, with no frame prepared or drawn:
 * materials, mesh renderers, outlines, sky, particles and camera projection. Tests on the
 * RenderScene fixture get a Runtime of their own, create objects in it and, where time matters,
 * move it on with Tick. The material test needs no runtime, and the SkySettings test makes its
 * own.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Sky.h"
#include "engine/render/SkySettings.h"

using namespace Engine;

namespace {

struct RenderScene : ::testing::Test {
  Runtime runtime;
  // The materials are named Paint0, Paint1 and so on and share one grey, so a changed colour or an
  // added material stands out.
  GameObject* Prop(const char* name, int materials = 1) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<MeshFilter>()->SetShape("Cube");
    auto* r = go->AddComponent<MeshRenderer>();
    for (int i = 0; i < materials; ++i)
      r->AddMaterial(Material("Paint" + std::to_string(i), Color(0.5f, 0.5f, 0.5f, 1)));
    return go;
  }
  // Counts on this object's own renderer only, so tests ask about a parent and its child
  // separately.
  static int OutlineMaterials(GameObject* go) {
    int n = 0;
    for (auto& m : go->GetComponent<MeshRenderer>()->Materials()) n += m.IsOutline() ? 1 : 0;
    return n;
  }
};

}  // namespace

TEST(Material, NamedColoursAndKeywords) {
  Material m("Glass");
  m.SetColor("_BaseColor", Color(1, 0, 0, 1));
  m.SetColor("_EmissionColor", Color(2, 2, 1, 1));
  m.SetColor("_Tint", Color(0, 1, 0, 1));
  // _BaseColor and _Color reach the same colour: red written under one name is read back under the
  // other.
  EXPECT_EQ(m.GetColor("_Color"), Color(1, 0, 0, 1));
  EXPECT_EQ(m.GetColor("_EmissionColor"), Color(2, 2, 1, 1));
  EXPECT_EQ(m.GetColor("_Tint"), Color(0, 1, 0, 1));
  // A name that was never set reads as opaque black instead of failing.
  EXPECT_EQ(m.GetColor("_Missing"), Color(0, 0, 0, 1));
  EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
  m.EnableKeyword("_EMISSION");
  // Enabling twice and disabling once must leave the keyword off, so enables are not counted.
  m.EnableKeyword("_EMISSION");
  m.EnableKeyword("_NORMALMAP");
  // The _EMISSION keyword and the public emission flag go together.
  EXPECT_TRUE(m.emission);
  EXPECT_TRUE(m.IsKeywordEnabled("_NORMALMAP"));
  m.DisableKeyword("_EMISSION");
  m.DisableKeyword("_NORMALMAP");
  EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
  EXPECT_FALSE(m.IsKeywordEnabled("_NORMALMAP"));
}

TEST_F(RenderScene, MaterialIndexPastTheEndThrowsForTheCallerToCatch) {
  auto* r = Prop("Dash", 2)->GetComponent<MeshRenderer>();
  EXPECT_NO_THROW(r->GetMaterial(1));
  // With two materials the valid indices are 0 and 1, so the count itself is already out of range.
  EXPECT_THROW(r->GetMaterial(2), std::out_of_range);
  EXPECT_THROW(r->GetMaterial(-1), std::out_of_range);
}

TEST_F(RenderScene, CopiesOwnTheirMaterials) {
  GameObject* a = Prop("Door");
  // Set before the copy is made, so the copy must carry it; the colour set on the copy afterwards
  // must not reach the original.
  a->GetComponent<MeshRenderer>()->GetMaterial(0).SetFloat("_Wear", 0.5f);
  GameObject* b = Instantiate(a);
  b->GetComponent<MeshRenderer>()->GetMaterial(0).SetColor("_BaseColor", Color(0, 1, 0, 1));
  EXPECT_EQ(a->GetComponent<MeshRenderer>()->GetMaterial(0).GetColor("_BaseColor"), Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_FLOAT_EQ(b->GetComponent<MeshRenderer>()->GetMaterial(0).GetFloat("_Wear"), 0.5f);
  EXPECT_EQ(b->GetComponent<MeshFilter>()->GetMesh(), a->GetComponent<MeshFilter>()->GetMesh());  // meshes are shared
}

TEST_F(RenderScene, OutlineAddsAndTakesAwayItsMaterialAtRunTime) {
  GameObject* part = Prop("Wheel", 2);
  GameObject* child = Prop("Rim");
  // The child is attached before the outline is added, because the outline also covers the
  // renderers below its object.
  child->GetTransform()->SetParent(part->GetTransform());
  auto* o = part->AddComponent<Outline>();
  EXPECT_EQ(OutlineMaterials(part), 1);
  EXPECT_EQ(OutlineMaterials(child), 1);
  // The outline goes to the end of the list, so the part's own materials keep their indices.
  EXPECT_EQ(part->GetComponent<MeshRenderer>()->Materials().back().Name(), "OutlineFill");

  o->SetOutlineColor(Color(0, 1, 1, 1));
  EXPECT_EQ(part->GetComponent<MeshRenderer>()->Materials().back().GetColor("_BaseColor"), Color(0, 1, 1, 1));
  o->SetEnabled(false);
  EXPECT_EQ(OutlineMaterials(part), 0);
  EXPECT_EQ(part->GetComponent<MeshRenderer>()->MaterialCount(), 2);
  o->SetEnabled(true);
  // Enabling an enabled outline must not add a second material.
  o->SetEnabled(true);
  EXPECT_EQ(OutlineMaterials(part), 1);

  // A copy of an outlined object does not stack a second outline material.
  GameObject* copy = Instantiate(part);
  // The source carries an outline material as well as the Outline component, so a copy that kept
  // the one and let the other add its own would count two.
  EXPECT_EQ(OutlineMaterials(copy), 1);

  // Destroyed while enabled, so removal has to clean up the part and its child just as disabling
  // does.
  DestroyImmediate(o);
  EXPECT_EQ(OutlineMaterials(part), 0);
  EXPECT_EQ(OutlineMaterials(child), 0);
}

TEST_F(RenderScene, SkyFollowsTheHourAndTransitionsForward) {
  Sky& sky = runtime.Service<Sky>();
  sky.SetHour(12.0f);
  const float noon = sky.SunHeight();
  const Color noonZenith = sky.ZenithColor();
  sky.SetHour(17.5f);
  EXPECT_LT(sky.SunHeight(), noon);
  EXPECT_GT(sky.SunHeight(), 0.0f);
  sky.SetHour(26.0f);
  // Hours wrap at 24: 26 becomes 2.
  EXPECT_FLOAT_EQ(sky.Hour(), 2.0f);
  EXPECT_LT(sky.SunHeight(), 0.0f);
  EXPECT_LT(sky.ZenithColor().b, noonZenith.b);  // night is dark
  EXPECT_LT(sky.SunDirection().y, 0.0f);         // the moon still lights from above

  // 22 h -> 4 h goes forward through midnight, never back through the day.
  sky.SetHour(22.0f);
  sky.TransitionTo(4.0f, 2.0f);
  float last = 22.0f;
  bool wrapped = false;
  // 150 ticks of 0.02 s make 3 s, enough for the transition to finish and for the hour to be seen
  // resting at its target.
  for (int i = 0; i < 150; ++i) {
    runtime.Tick(0.02f);
    const float h = sky.Hour();
    // The first drop in the hour is taken as midnight, after which it must stay at or below 4.
    // Running backwards is caught too: a step from 22 to 21.9 counts as the wrap, and 21.9 then
    // fails the limit of 4.
    if (h < last) wrapped = true;
    if (!wrapped) EXPECT_GE(h, last);
    else EXPECT_LE(h, 4.0f + 1e-3f);
    last = h;
  }
  EXPECT_TRUE(wrapped);
  EXPECT_FALSE(sky.InTransition());
  EXPECT_NEAR(sky.Hour(), 4.0f, 1e-3f);
}

TEST_F(RenderScene, ParticlesBurstStreamAndDie) {
  GameObject* go = GameObject::Create("Muzzle");
  auto* fx = go->AddComponent<ParticleEffect>();
  fx->SetupMuzzleFlash();
  runtime.Tick(0.01f);
  EXPECT_TRUE(fx->Particles().empty());  // a flash waits for Play
  fx->Play();
  EXPECT_EQ(fx->Particles().size(), 14u);
  // These ticks add up to 0.2 s, by which time the whole burst must be gone.
  for (int i = 0; i < 20; ++i) runtime.Tick(0.01f);
  EXPECT_FALSE(fx->IsAlive());

  auto* dust = GameObject::Create("Dust")->AddComponent<ParticleEffect>();
  dust->SetupDust();
  dust->_emissionRate = 50.0f;
  // Longer than the whole run, so no particle dies and the count shows emission alone: 50 per
  // second for 1 s gives about 50.
  dust->_lifetime = 10.0f;
  for (int i = 0; i < 50; ++i) runtime.Tick(0.02f);  // 1 s
  EXPECT_NEAR(static_cast<float>(dust->Particles().size()), 50.0f, 2.0f);
  dust->Stop();
  runtime.Tick(0.02f);
  // Counted one tick after Stop; with nothing dying yet, an unchanged count in the next tick means
  // nothing new was emitted.
  const size_t after = dust->Particles().size();
  runtime.Tick(0.02f);
  EXPECT_EQ(dust->Particles().size(), after);
}

TEST_F(RenderScene, CameraProjectsAndCastsRaysBothWays) {
  Camera::SetScreenSize(800, 600);
  GameObject* go = GameObject::Create("Cam");
  auto* cam = go->AddComponent<Camera>();
  go->GetTransform()->SetPosition(Vec3(1, 2, 3));
  go->GetTransform()->SetEulerAngles(Vec3(10, 30, 0));
  // A point 10 units straight ahead must land in the middle of the 800 by 600 screen, with its
  // distance as z.
  const Vec3 ahead = Vec3(1, 2, 3) + go->GetTransform()->Forward() * 10.0f;
  const Vec3 s = cam->WorldToScreenPoint(ahead);
  EXPECT_NEAR(s.x, 400.0f, 0.01f);
  EXPECT_NEAR(s.y, 300.0f, 0.01f);
  EXPECT_NEAR(s.z, 10.0f, 1e-3f);
  // Right of the view lands right on screen (left-handed view, no mirror).
  EXPECT_GT(cam->WorldToScreenPoint(ahead + go->GetTransform()->Right()).x, 400.0f);
  // Screen y grows upwards, so a point above the centre has a larger y.
  EXPECT_GT(cam->WorldToScreenPoint(ahead + go->GetTransform()->Up()).y, 300.0f);
  const Vec3 target = Vec3(4, 1, 12);
  const Vec3 p = cam->WorldToScreenPoint(target);
  // Only x and y go back in, so the depth is lost and the ray is checked by how close it passes to
  // the target.
  const Ray r = cam->ScreenPointToRay(Vec2(p));
  // Projects the target onto the ray; this gives the nearest point because the direction has unit
  // length.
  const Vec3 closest = r.origin + r.direction * glm::dot(target - r.origin, r.direction);
  EXPECT_LT(glm::length(closest - target), 1e-3f);
  EXPECT_EQ(Camera::Main(), cam);
  // A disabled camera does not count as the main one, and with no other camera the result is null.
  cam->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(RenderScene, CameraProjectsTheSameFarDownTheRoad) {
  // Offsets in sixteenths of a metre stay exact as floats 1,000 km out, so
  // each origin must give the same pixels as the first one.
  Camera::SetScreenSize(800, 600);
  GameObject* go = GameObject::Create("Cam");
  auto* cam = go->AddComponent<Camera>();
  go->GetTransform()->SetEulerAngles(Vec3(10, 80, 0));
  const Vec3 offsets[] = {{10, -1.75f, 0.5f}, {20, 2.25f, -3.0f}, {6.5f, 0, 1.25f}};
  std::vector<Vec3> atOrigin;
  // Zero has to come first, because that pass fills the reference pixels the other origins are
  // compared with.
  for (float x : {0.0f, 1.0e3f, 1.0e6f}) {
    const Vec3 eye(x, 2, 3);
    go->GetTransform()->SetPosition(eye);
    for (size_t i = 0; i < std::size(offsets); ++i) {
      const Vec3 s = cam->WorldToScreenPoint(eye + offsets[i]);
      if (x == 0.0f) atOrigin.push_back(s);
      else EXPECT_LT(glm::length(s - atOrigin[i]), 0.01f) << "x = " << x << ", offset " << i;
      const Ray r = cam->ScreenPointToRay(Vec2(s));
      const Vec3 back = r.origin - eye;  // near-plane point, relative to the camera
      EXPECT_LT(glm::length(back), 0.2f) << "x = " << x;
      // Measured from the ray's actual start, which far out is rounded to the coarse float grid,
      // so that rounding is not mistaken for a wrong direction.
      const Vec3 toTarget = offsets[i] - back;
      // A cosine above 0.99999 allows about a quarter of a degree.
      EXPECT_GT(glm::dot(glm::normalize(toTarget), r.direction), 0.99999f) << "x = " << x << ", offset " << i;
    }
  }
}

TEST(SkySettings, SceneContentSetsTheHourAndFogWhenItWakes) {
  Engine::Runtime rt;
  auto* go = Engine::GameObject::Create("Sky");
  // Inactive while the fields are filled in, because the settings are passed to the Sky service
  // when the component wakes.
  go->SetActive(false);
  auto* s = go->AddComponent<Engine::SkySettings>();
  s->hour = 9.5f;
  s->fogMode = Engine::FogMode::Linear;
  s->fogEnd = 500;
  go->SetActive(true);
  auto& sky = rt.Service<Engine::Sky>();
  EXPECT_FLOAT_EQ(sky.Hour(), 9.5f);
  EXPECT_EQ(sky.fog.mode, Engine::FogMode::Linear);
  EXPECT_FLOAT_EQ(sky.fog.end, 500.0f);
}
