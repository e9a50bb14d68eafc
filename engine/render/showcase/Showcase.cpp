/*
 * Fills a scene with a desert road, a car, a highlighted canister, random props and distant mesas
 * to show the renderer's features together. Sky and fog are set first on the shared service, so
 * they affect more than this scene's objects. Fixed pieces use hand-placed coordinates that depend
 * on each other, while props and mesas draw from one seeded random sequence. Nearly everything
 * visible is made by one helper from a few shared meshes.
 */
#include "engine/render/showcase/Showcase.h"

#include <random>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Sky.h"
#include "engine/render/WorldLabel.h"

namespace Engine {

namespace {

// Holds a reference to the scene, so it must not outlive it.
struct Builder {
  Scene& scene;

  // Position, rotation and scale are set after parenting, so they are relative to the parent and
  // replace whatever parenting did to the transform. Each shape gets its own material while the
  // mesh is shared, so one shape's material can be changed later without touching another's.
  GameObject* Shape(const std::string& name, const std::shared_ptr<Mesh>& mesh, const Color& color, const Vec3& pos,
                    const Vec3& euler = Vec3(0.0f), const Vec3& scale = Vec3(1.0f), Transform* parent = nullptr,
                    float smoothness = 0.25f) {
    GameObject* go = GameObject::Create(name, &scene);
    if (parent) go->GetTransform()->SetParent(parent, false);
    go->GetTransform()->SetLocalPosition(pos);
    go->GetTransform()->SetLocalEulerAngles(euler);
    go->GetTransform()->SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->SetMesh(mesh);
    auto* r = go->AddComponent<MeshRenderer>();
    Material m(name, color);
    m.smoothness = smoothness;
    r->AddMaterial(m);
    return go;
  }
};

}  // namespace

void BuildShowcase(Scene& scene, const ShowcaseOptions& o) {
  Builder b{scene};
  std::mt19937 rng(o.seed);
  // Every draw advances the same generator, so adding, removing or reordering a call changes
  // everything placed after it, even with the same seed.
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };

  Sky& sky = Runtime::Get().Service<Sky>();
  sky.fog.mode = FogMode::Exponential;
  sky.fog.density = 0.0062f;
  sky.fog.followSky = true;
  sky.sunAzimuth = 160.0f;

  // Sun (the sky drives it) and camera.
  GameObject* sun = GameObject::Create("Sun", &scene);
  auto* sunLight = sun->AddComponent<Light>();
  sunLight->SetType(LightType::Directional);
  sunLight->SetShadows(true);
  // Comes after the azimuth and the light type are set: the refresh reads the first and picks its
  // light by the second. It also cancels any transition still running in the service.
  sky.SetHour(o.hour);

  GameObject* camGo = GameObject::Create("Main Camera", &scene);
  camGo->SetTag("MainCamera");
  auto* cam = camGo->AddComponent<Camera>();
  cam->SetFieldOfView(55.0f);
  // The view runs toward +X and -Z, a heading of about 144 degrees, past the canister to the car.
  const Vec3 eye(-4.6f, 1.9f, 9.6f), look(0.6f, 0.9f, 2.4f);
  camGo->GetTransform()->SetPosition(eye);
  camGo->GetTransform()->SetRotation(Math::LookRotation(glm::normalize(look - eye)));

  // Radius 0.5 and height 1 make a shape's scale its size in metres. The capsule is 2 high, so its
  // Y scale is half the wanted height.
  const auto box = Mesh::Box();
  const auto rock = Mesh::Sphere(0.5f, 7, 5, true);
  const auto barrel = Mesh::Cylinder(0.5f, 1.0f, 10, true);
  const auto wheel = Mesh::Cylinder(0.5f, 1.0f, 14, true);
  const auto cone = Mesh::Cone(0.5f, 1.0f, 7);
  const auto capsule = Mesh::Capsule(0.5f, 2.0f, 8, 3);

  // Ground, road and its markings.
  b.Shape("Ground", Mesh::Plane(Vec2(900.0f), 1), Color(0.86f, 0.66f, 0.45f, 1), Vec3(0, 0, 0), Vec3(0), Vec3(1),
          nullptr, 0.05f);
  // The slab's top lies at 0.02, and the lines span 0.02 to 0.03, so they rest on the road without
  // sharing a visible surface with it.
  b.Shape("Road", box, Color(0.30f, 0.27f, 0.25f, 1), Vec3(0, 0.01f, 0), Vec3(0), Vec3(7.0f, 0.02f, 900.0f), nullptr,
          0.1f);
  // Lines sit 6 m apart from z = -240 to 714; at 2.6 m long they leave gaps of 3.4 m.
  for (int i = -40; i < 120; ++i)
    b.Shape("Road Line", box, Color(0.92f, 0.82f, 0.55f, 1), Vec3(0, 0.025f, static_cast<float>(i) * 6.0f), Vec3(0),
            Vec3(0.15f, 0.01f, 2.6f), nullptr, 0.1f)
        ->GetComponent<MeshRenderer>()
        ->SetCastShadows(false);

  // The car: body, cabin, wheels, lights.
  GameObject* car = GameObject::Create("Car", &scene);
  // The car's parts are children of this transform, so moving or turning it carries them along.
  // Their coordinates are local: +Z is the front and y = 0 the ground.
  car->GetTransform()->SetPosition(Vec3(0.9f, 0.0f, 2.0f));
  car->GetTransform()->SetEulerAngles(Vec3(0, -18.0f, 0));
  Transform* ct = car->GetTransform();
  const Color body = ShowcaseColors::kCarBody;
  b.Shape("Body", box, body, Vec3(0, 0.72f, 0), Vec3(0), Vec3(1.9f, 0.55f, 4.3f), ct, 0.55f);
  // Darkening also scales alpha, so 0.15 is added back: an opaque body gives 0.85 + 0.15 = 1.
  b.Shape("Hood Scoop", box, body * 0.85f + Color(0, 0, 0, 0.15f), Vec3(0, 1.02f, 1.25f), Vec3(0),
          Vec3(0.6f, 0.1f, 0.9f), ct, 0.5f);
  b.Shape("Cabin", box, Color(0.86f, 0.82f, 0.74f, 1), Vec3(0, 1.27f, -0.45f), Vec3(0), Vec3(1.7f, 0.6f, 2.1f), ct,
          0.4f);
  b.Shape("Windshield", box, Color(0.16f, 0.22f, 0.28f, 1), Vec3(0, 1.28f, 0.62f), Vec3(-28.0f, 0, 0),
          Vec3(1.55f, 0.52f, 0.05f), ct, 0.9f);
  // One box serves both sides: at 1.72 wide it stands 1 cm out of the 1.7 wide cabin on either
  // side.
  b.Shape("Side Windows", box, Color(0.16f, 0.22f, 0.28f, 1), Vec3(0, 1.33f, -0.45f), Vec3(0), Vec3(1.72f, 0.34f, 1.7f),
          ct, 0.9f);
  b.Shape("Bumper Front", box, Color(0.25f, 0.25f, 0.26f, 1), Vec3(0, 0.5f, 2.18f), Vec3(0), Vec3(2.0f, 0.22f, 0.16f),
          ct, 0.6f);
  b.Shape("Bumper Rear", box, Color(0.25f, 0.25f, 0.26f, 1), Vec3(0, 0.5f, -2.18f), Vec3(0), Vec3(2.0f, 0.22f, 0.16f),
          ct, 0.6f);
  b.Shape("Roof Rack", box, Color(0.2f, 0.2f, 0.2f, 1), Vec3(0, 1.62f, -0.55f), Vec3(0), Vec3(1.5f, 0.08f, 1.6f), ct,
          0.3f);
  // Stepping by 2 gives -1 and 1, so the two loops cover four corners.
  for (int side = -1; side <= 1; side += 2)
    for (int axle = -1; axle <= 1; axle += 2) {
      // The height of 0.42 is half the 0.84 wheel diameter, so the tyres touch the ground. Change
      // both together.
      const Vec3 p(0.98f * static_cast<float>(side), 0.42f, 1.35f * static_cast<float>(axle));
      // The cylinder's axis is Y; a quarter turn about Z lays it along the axle, which makes the Y
      // scale of 0.32 the tyre's width.
      b.Shape("Wheel", wheel, Color(0.09f, 0.09f, 0.1f, 1), p, Vec3(0, 0, 90.0f), Vec3(0.84f, 0.32f, 0.84f), ct, 0.15f);
      // The hub is moved 0.1 outward, so its face at 0.18 from the wheel's centre shows 2 cm
      // beyond the tyre's 0.16.
      b.Shape("Hub", barrel, Color(0.7f, 0.68f, 0.62f, 1), p + Vec3(0.1f * static_cast<float>(side), 0, 0),
              Vec3(0, 0, 90.0f), Vec3(0.38f, 0.16f, 0.38f), ct, 0.7f);
    }
  for (int side = -1; side <= 1; side += 2) {
    const float x = 0.62f * static_cast<float>(side);
    GameObject* head = b.Shape("Headlight Glass", box, Color(1.0f, 0.95f, 0.8f, 1), Vec3(x, 0.78f, 2.16f), Vec3(0),
                               Vec3(0.42f, 0.18f, 0.06f), ct, 0.9f);
    // Index 0 exists because Shape adds exactly one material. The reference edits the renderer's
    // material in place.
    Material& glass = head->GetComponent<MeshRenderer>()->GetMaterial(0);
    glass.EnableKeyword("_EMISSION");
    glass.SetColor("_EmissionColor", Color(1.4f, 1.25f, 0.9f, 1));
    GameObject* beam = GameObject::Create("Headlight", &scene);
    // Parented to the car and not to the glass, whose flattened scale would otherwise apply to the
    // light. At z = 2.3 it sits ahead of the glass front at 2.19.
    beam->GetTransform()->SetParent(ct, false);
    beam->GetTransform()->SetLocalPosition(Vec3(x, 0.8f, 2.3f));
    beam->GetTransform()->SetLocalEulerAngles(Vec3(9.0f, 0, 0));
    auto* l = beam->AddComponent<Light>();
    l->SetType(LightType::Spot);
    l->SetColor(Color(1.0f, 0.9f, 0.7f, 1));
    l->SetIntensity(2.6f);
    l->SetRange(22.0f);
    l->SetSpotAngle(48.0f);
    // The 1.15 factor puts the tail lights about 0.71 from the middle, slightly wider than the
    // headlights at 0.62.
    GameObject* tail = b.Shape("Tail Light", box, Color(0.5f, 0.05f, 0.03f, 1), Vec3(x * 1.15f, 0.82f, -2.16f), Vec3(0),
                               Vec3(0.3f, 0.14f, 0.05f), ct, 0.8f);
    Material& red = tail->GetComponent<MeshRenderer>()->GetMaterial(0);
    red.EnableKeyword("_EMISSION");
    red.SetColor("_EmissionColor", Color(0.9f, 0.08f, 0.04f, 1));
  }
  // Dust kicked up behind the rear wheel.
  GameObject* dust = GameObject::Create("Dust", &scene);
  dust->GetTransform()->SetParent(ct, false);
  dust->GetTransform()->SetLocalPosition(Vec3(0.9f, 0.2f, -2.0f));
  // The half turn about Y points the emitter to the car's rear.
  dust->GetTransform()->SetLocalEulerAngles(Vec3(-30.0f, 180.0f, 0));
  auto* fx = dust->AddComponent<ParticleEffect>();
  fx->SetupDust();
  // Set after SetupDust, so the preset cannot overwrite this rate.
  fx->_emissionRate = 18.0f;

  // A fuel canister by the road, highlighted and labelled.
  GameObject* can = b.Shape("Fuel Canister", box, Color(0.85f, 0.12f, 0.08f, 1), Vec3(-2.2f, 0.36f, 5.4f),
                            Vec3(0, 25.0f, 0), Vec3(0.45f, 0.72f, 0.22f), nullptr, 0.6f);
  // The cap inherits the canister's uneven scale, so its numbers are fractions of it: 0.58 of 0.72
  // puts the cap's centre about 0.42 m above the canister's, just over the top face.
  b.Shape("Canister Cap", barrel, Color(0.15f, 0.15f, 0.15f, 1), Vec3(0.28f, 0.58f, 0), Vec3(0),
          Vec3(0.35f, 0.2f, 0.35f), can->GetTransform(), 0.5f);
  auto* outline = can->AddComponent<Outline>();
  outline->SetOutlineColor(ShowcaseColors::kOutline);
  outline->SetOutlineWidth(4.0f);
  // Left without a parent so the canister's scale does not distort the text. Its x and z repeat
  // the canister's position and must be changed with it.
  GameObject* label = GameObject::Create("Canister Label", &scene);
  label->GetTransform()->SetPosition(Vec3(-2.2f, 1.2f, 5.4f));
  auto* wl = label->AddComponent<WorldLabel>();
  wl->SetText("Fuel");
  wl->SetSize(0.22f);
  wl->SetColor(Color(1.0f, 0.95f, 0.85f, 1));

  // Roadside props, shared meshes so they draw as a few instanced batches.
  for (int i = 0; i < o.props; ++i) {
    // An even draw picks the left or right side of the road.
    const float side = uni(0, 1) < 0.5f ? -1.0f : 1.0f;
    // Starting 5 m from the centre line leaves 1.5 m between a prop's centre and the road edge at
    // 3.5 m.
    const Vec3 p(side * uni(5.0f, 28.0f), 0, uni(-170.0f, 12.0f));
    // One draw splits the props into about 45% rocks, 15% barrels, 20% posts and 20% cacti; 0.5,
    // for example, gives a barrel.
    const float kind = uni(0, 1);
    if (kind < 0.45f) {
      const float s = uni(0.4f, 1.8f);
      const float shade = uni(0.85f, 1.1f);
      // The centre is raised by 0.2 of the size, less than the smallest half height of 0.25, so an
      // untilted rock is partly sunk into the ground.
      b.Shape("Rock", rock, Color(0.62f * shade, 0.48f * shade, 0.36f * shade, 1), p + Vec3(0, s * 0.2f, 0),
              Vec3(uni(0, 30), uni(0, 360), uni(0, 20)), Vec3(s * uni(1.0f, 1.6f), s * uni(0.5f, 0.9f), s), nullptr,
              0.05f);
    } else if (kind < 0.6f) {
      b.Shape("Barrel", barrel, Color(0.35f, 0.42f, 0.3f, 1), p + Vec3(0, 0.45f, 0), Vec3(0, uni(0, 360), 0),
              Vec3(0.6f, 0.9f, 0.6f), nullptr, 0.35f);
    } else if (kind < 0.8f) {
      // Fence post with a crossbar.
      GameObject* post = b.Shape("Post", box, Color(0.45f, 0.32f, 0.2f, 1), p + Vec3(0, 0.6f, 0),
                                 Vec3(0, uni(-8, 8), uni(-6, 6)), Vec3(0.14f, 1.2f, 0.14f), nullptr, 0.1f);
      (void)post;
    } else {
      // Cactus: a trunk and an arm.
      const float h = uni(1.4f, 2.8f);
      const Color green(0.32f, 0.46f, 0.24f, 1);
      // Half the height serves as both centre and Y scale: with h = 2 the trunk runs from 0 to 2
      // m.
      b.Shape("Cactus", capsule, green, p + Vec3(0, h * 0.5f, 0), Vec3(0), Vec3(0.4f, h * 0.5f, 0.4f), nullptr, 0.2f);
      b.Shape("Cactus Arm", capsule, green, p + Vec3(0.32f, h * 0.55f, 0), Vec3(0, 0, -20.0f),
              Vec3(0.26f, h * 0.22f, 0.26f), nullptr, 0.2f);
    }
  }

  // Mesas and hills on the horizon, softened by the haze.
  for (int i = 0; i < 14; ++i) {
    // Spread across the view and behind, far enough to sit in the haze.
    const float a = glm::radians(i < 9 ? uni(95.0f, 200.0f) : uni(-60.0f, 60.0f));
    // Measured from the world origin. At fog density 0.0062 about 87% of the colour is fog at 230
    // m, and the opaque distance is about 403 m, so the mesas stay faintly visible. A denser fog
    // would hide them.
    const float d = uni(230.0f, 380.0f);
    // Angles run from +Z toward +X, so 180 degrees lies along -Z. The first nine mesas fall around
    // the camera's heading, the other five behind it.
    const Vec3 p(std::sin(a) * d, 0, std::cos(a) * d);
    const float w = uni(30.0f, 80.0f), h = uni(12.0f, 34.0f);
    // Every third mesa is a cone. The centre is raised by half the height so the base meets the
    // ground.
    b.Shape("Mesa", i % 3 == 0 ? cone : box, Color(0.7f, 0.42f, 0.3f, 1), p + Vec3(0, h * 0.5f, 0),
            Vec3(0, uni(0, 90), 0), Vec3(w, h, w * uni(0.5f, 1.0f)), nullptr, 0.02f);
  }
}

}  // namespace Engine
