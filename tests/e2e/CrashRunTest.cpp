// A crash on the real game scene: the starting car, built and fuelled, is
// driven at full throttle into a static wall at 80 km/h. What breaks follows
// the parts' content (threshold and chance) and the engine random; the car is
// then tipped onto its roof and the upright recovery puts it back on its
// wheels facing the same way.
//
// With RW_SHOTS_DIR set (under a display, e.g. xvfb-run) the main run also
// draws the crash, the car on its roof and the car righted, seen from beside
// the road, into PNG files there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/ShowcaseUi.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarCollision.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartsState.h"
#include "game/vehicle/CarRotationFix.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/ShotWindow.h"

namespace E2E {
namespace {

constexpr float kWallKmh = 80;

struct Listed {
  CarPartBase* part;
  std::string slot;  ///< where it was installed
  RemoveCondition rule;
};

// The screenshot window is a base of the run so it outlives the runtime.

struct CrashRun : ShotWindow, GameRun {
  CarControllerV2* car = nullptr;
  CarCollision* collision = nullptr;
  std::vector<Listed> before;  // the installed parts at the impact, in list order
  float multiplier = 0;
  int framesToWall = 0;

  // Builds and starts the car, drives it up to 80 km/h, puts a wall across the
  // road a few metres ahead and reseeds the random on each frame until it hits.
  void DriveIntoWall(uint64_t seed) {
    Load(1);
    car = BuildStarterCar();
    ASSERT_NE(car, nullptr);
    collision = car->GetComponent<CarCollision>();
    ASSERT_NE(collision, nullptr) << "the car template carries its crash damage";
    multiplier = collision->DestructMultiplier();
    ASSERT_TRUE(Console().Execute("seat"));
    Frames(2);
    ASSERT_TRUE(Console().Execute("ignition"));
    Frames(2);
    ASSERT_TRUE(car->Conditions()->IsStarted());
    Key(KeyCode::W, true);
    for (int i = 0; i < 60 * 30 && car->GetSpeedKmH() < kWallKmh; ++i) Frames(1);
    ASSERT_GE(car->GetSpeedKmH(), kWallKmh) << "the car never got up to speed";
    ASSERT_FALSE(collision->IsCollisionApplied()) << "the car hit something on the way";

    Transform* t = car->GetTransform();
    const Vec3 forward = glm::normalize(Vec3(t->Forward().x, 0, t->Forward().z));
    GameObject* wall = GameObject::Create("Crash Wall");
    wall->GetTransform()->SetPositionAndRotation(t->Position() + forward * 6.0f + Vec3(0, 0.5f, 0),
                                                 Math::LookRotation(forward, Math::kUp));
    wall->AddComponent<BoxCollider>()->SetSize(Vec3(8, 3, 1));
    GameObject* face = GameObject::Create("Face");
    face->GetTransform()->SetParent(wall->GetTransform(), false);
    face->GetTransform()->SetLocalScale(Vec3(8, 3, 1));
    face->AddComponent<MeshFilter>()->SetShape("Cube");
    face->AddComponent<MeshRenderer>()->AddMaterial(Material("Concrete", Color{0.62f, 0.6f, 0.56f, 1}));
    for (const Ref<CarPartBase>& p : car->Parts()->Parts())
      before.push_back({p.Get(), p->AttachedID, p->RemoveCondition});
    ASSERT_EQ(before.size(), static_cast<size_t>(kStarterCarParts));
    for (framesToWall = 0; framesToWall < 120 && !collision->IsCollisionApplied(); ++framesToWall) {
      Random::InitState(seed);
      Frames(1);
    }
    ASSERT_TRUE(collision->IsCollisionApplied()) << "the car went through the wall";
    Key(KeyCode::W, false);
  }

  // The wall held: two seconds on, the car has stopped in front of it and
  // broken parts lie about as loose bodies instead of flying off.
  void ExpectCalmAfterTheCrash() {
    const Vec3 wallSide = car->GetTransform()->Position();
    Frames(120);
    const Vec3 at = car->GetTransform()->Position();
    EXPECT_LT(car->GetSpeedKmH(), 15.0f);
    EXPECT_LT(glm::length(car->Body()->AngularVelocity()), 3.0f);
    EXPECT_LT(glm::distance(at, wallSide), 6.0f) << "the car went on through the wall";
    EXPECT_GT(at.y, 0.0f) << "the car fell through the road";
    for (const Listed& l : before) {
      if (l.part->IsPlaced()) continue;
      ASSERT_NE(l.part->GetBody(), nullptr);
      EXPECT_LT(glm::length(l.part->GetBody()->Velocity()), 15.0f) << l.slot;
      EXPECT_LT(glm::distance(l.part->GetTransform()->Position(), at), 15.0f) << l.slot;
    }
  }

  // Draws this frame from beside the car into <RW_SHOTS_DIR>/<name>.png;
  // nothing without the variable.
  void Shot(const std::string& name) {
    if (!window) return;
    auto& renderer = runtime.Service<Renderer>();
    if (!renderer.IsAttached()) {
      ASSERT_TRUE(renderer.Attach(window.get()));
      App::ConnectUiToRenderer(renderer);
    }
    if (!shotCamera) {
      shotCamera = GameObject::Create("Shot Camera")->AddComponent<Camera>();
      shotCamera->SetDepth(100);  // drawn last, over the player's view
    }
    const Transform* t = car->GetTransform();
    const Vec3 right = glm::normalize(Vec3(t->Right().x, 0, t->Right().z));
    const Vec3 back = glm::normalize(Vec3(-t->Forward().x, 0, -t->Forward().z));
    const Vec3 eye = t->Position() + right * 7.0f + back * 4.0f + Vec3(0, 2.5f, 0);
    shotCamera->GetTransform()->SetPositionAndRotation(eye, Math::LookRotation(t->Position() - eye, Math::kUp));
    Frames(1);
    const std::string path = dir + "/" + name + ".png";
    EXPECT_TRUE(WritePng(path, window->Width(), window->Height(), window->ReadPixels())) << path;
    window->SwapBuffers();
  }
  Camera* shotCamera = nullptr;

  std::vector<std::string> BrokenSlots() const {
    std::vector<std::string> out;
    for (const Listed& l : before)
      if (!l.part->IsPlaced()) out.push_back(l.slot);
    return out;
  }
  // What the seed's draws break: the stall draw, then one per listed part.
  std::vector<std::string> Predicted(uint64_t seed, float diff, bool* stalls) const {
    Random::InitState(seed);
    *stalls = Random::Value() < collision->EngineOffChance() && diff > collision->EngineOffVelocityKmh();
    std::vector<std::string> out;
    for (const Listed& l : before)
      if (Random::Value() <= l.rule.BrokeChance * multiplier && diff >= l.rule.MinVelocityKmH) out.push_back(l.slot);
    return out;
  }
};

float Heading(const Transform* t) { return Math::EulerAngles(t->Rotation()).y; }

TEST(CrashRun, WallAtEightyBreaksWhatTheChancesSayAndTheTippedCarIsPutBackOnItsWheels) {
  constexpr uint64_t kSeed = 11;
  CrashRun run;
  run.DriveIntoWall(kSeed);
  ASSERT_FALSE(HasFatalFailure());
  const float diff = run.collision->LastDifference;
  EXPECT_NEAR(diff, kWallKmh, 4.0f) << "a static wall: the difference is the car's own speed";
  EXPECT_EQ(run.collision->OtherVelocity, 0);
  bool stalls = false;
  const std::vector<std::string> want = run.Predicted(kSeed, diff, &stalls);
  EXPECT_EQ(run.BrokenSlots(), want);
  EXPECT_EQ(!run.car->Conditions()->IsStarted(), stalls);
  // This seed's crash: spelled out, so a change of content or draw order shows.
  EXPECT_EQ(run.BrokenSlots(), (std::vector<std::string>{"wheel_fl", "wheel_fr", "door_left"}));
  EXPECT_FALSE(stalls);

  run.ExpectCalmAfterTheCrash();
  run.Shot("crash_wall");
  Transform* t = run.car->GetTransform();

  // The wall leaves the car upright: tip it onto its roof, and the recovery turns it back.
  const bool capsized = glm::dot(t->Up(), Math::kUp) < 0;
  if (!capsized) {
    const float heading = Heading(t);
    run.car->Body()->SetPosition(t->Position() + Vec3(0, 1.5f, 0));
    run.car->Body()->SetRotation(Math::Euler(0, heading, 180));
  }
  const float heading = Heading(t);
  run.Shot("crash_on_roof");
  auto* fix = run.car->GetComponent<CarRotationFix>();
  ASSERT_NE(fix, nullptr);
  bool recovered = false;
  for (int i = 0; i < 600 && !recovered; ++i) {
    run.Frames(1);
    recovered = !fix->IsFixing() && glm::dot(t->Up(), Math::kUp) > 0.95f;
  }
  run.Frames(60);
  run.Shot("crash_righted");
  EXPECT_GT(glm::dot(t->Up(), Math::kUp), 0.95f) << "still on its roof";
  EXPECT_NEAR(Math::DeltaAngle(heading, Heading(t)), 0, 5.0f);
}

// Other seeds, other crashes: each one breaks exactly what its draws and the
// parts' rules give, and over the table the likely things happen and the
// unlikely ones stay rare.
TEST(CrashRun, EachSeedBreaksWhatItsDrawsGive) {
  int stalls = 0, lostParts = 0, engineLost = 0;
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u}) {
    CrashRun run;
    run.DriveIntoWall(seed);
    ASSERT_FALSE(HasFatalFailure()) << "seed " << seed;
    bool stall = false;
    const std::vector<std::string> want = run.Predicted(seed, run.collision->LastDifference, &stall);
    const std::vector<std::string> got = run.BrokenSlots();
    EXPECT_EQ(got, want) << "seed " << seed;
    const bool engineOff = std::count(got.begin(), got.end(), "engine") > 0;
    EXPECT_EQ(!run.car->Conditions()->IsStarted(), stall || engineOff) << "seed " << seed;
    run.ExpectCalmAfterTheCrash();
    stalls += stall;
    lostParts += static_cast<int>(got.size());
    engineLost += engineOff;
  }
  EXPECT_GT(stalls, 0);
  EXPECT_GE(lostParts, 5) << "doors and wheels come off at this speed";
  EXPECT_LE(engineLost, 2) << "the engine rarely does";
}

}  // namespace
}  // namespace E2E
