// The view widens with speed: on foot with the body's speed against the
// sprint speed, in a car with the car's against its top speed; it widens fast
// and narrows slowly.

#include "engine/physics/Rigidbody.h"
#include "game/player/CameraMoveFov.h"
#include "game/vehicle/CarControllerV2.h"
#include "tests/player/PlayerFixture.h"

namespace PlayerTests {
namespace {

class CameraMoveFovTest : public PlayerFixture {
 protected:
  CameraMoveFov* AddFov(FPSController* player) {
    GameObject* cam = player->Camera()->GetGameObject();
    extra = GameObject::Create("Overlay")->AddComponent<Engine::Camera>();
    cam->SetActive(false);
    auto* fov = cam->AddComponent<CameraMoveFov>();
    *fov->GetType().FindField("_additionalCamera")->As<Ref<Engine::Camera>>(fov->GetType().FieldOwner(fov)) = extra;
    cam->SetActive(true);
    return fov;
  }
  // A car body that stays where it is put.
  CarControllerV2* MakeCar() {
    GameObject* go = GameObject::Create("Car");
    go->SetActive(false);
    go->AddComponent<Rigidbody>()->SetUseGravity(false);
    auto* car = go->AddComponent<CarControllerV2>();
    go->SetActive(true);
    return car;
  }
  Engine::Camera* extra = nullptr;
};

TEST_F(CameraMoveFovTest, TheTargetGrowsWithSpeedOnFootAndInACar) {
  FPSController* player = MakePlayer(true);
  CameraMoveFov* fov = AddFov(player);
  CarControllerV2* car = MakeCar();
  struct Case {
    const char* name;
    bool inCar;
    Vec3 velocity;  ///< of the player's body on foot, of the car's in it (m/s)
    float target;   ///< degrees
  } cases[] = {
      {"standing", false, {0, 0, 0}, 60},
      {"walking", false, {0, 0, 5}, 70},
      {"sprinting at full speed", false, {7.5f, 0, 0}, 75},
      {"falling fast", false, {0, -30, 0}, 75},
      {"parked", true, {0, 0, 0}, 90},
      {"driving at 50 m/s", true, {0, 0, 50}, 97.5f},
      {"past the top speed", true, {0, 0, 140}, 105},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    player->SetCar(k.inCar ? car : nullptr);
    (k.inCar ? car->Body() : player->Body())->SetVelocity(k.velocity);
    EXPECT_NEAR(fov->TargetFov(), k.target, 1e-3f);
  }
}

TEST_F(CameraMoveFovTest, EnteringACarWidensAtRateThreeAndLeavingNarrowsAtRateHalf) {
  FPSController* player = MakePlayer(false);
  CameraMoveFov* fov = AddFov(player);
  CarControllerV2* car = MakeCar();
  EXPECT_FLOAT_EQ(fov->CurrentFov(), 60);
  w.Frames(1, 0.02f);
  EXPECT_FLOAT_EQ(player->Camera()->FieldOfView(), 60);

  player->SetCar(car);
  w.Frames(1, 0.02f);
  EXPECT_NEAR(fov->CurrentFov(), 60 + 30 * 0.06f, 1e-4f);
  EXPECT_FLOAT_EQ(player->Camera()->FieldOfView(), fov->CurrentFov());
  EXPECT_FLOAT_EQ(extra->FieldOfView(), fov->CurrentFov()) << "the second camera keeps the same view";
  w.Frames(150, 0.02f);  // 3 s
  EXPECT_GT(fov->CurrentFov(), 89.9f);

  player->SetCar(nullptr);
  const float before = fov->CurrentFov();
  w.Frames(1, 0.02f);
  EXPECT_NEAR(fov->CurrentFov(), before + (60 - before) * 0.01f, 1e-4f);
  w.Frames(150, 0.02f);  // 3 s narrow only about three quarters of the way
  EXPECT_GT(fov->CurrentFov(), 65);
  EXPECT_LT(fov->CurrentFov(), 75);

  // A paused game keeps the view as it is.
  const float paused = fov->CurrentFov();
  Time::SetTimeScale(0);
  w.Frames(10, 0.02f);
  Time::SetTimeScale(1);
  EXPECT_FLOAT_EQ(fov->CurrentFov(), paused);
}

}  // namespace
}  // namespace PlayerTests
