// The sounds on the real game content: the player's steps change with the
// ground he walks on, and the starting car, built and driven, cranks, runs,
// revs and rolls while its driver's feet stay quiet.

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "game/player/FPSController.h"
#include "game/player/Footsteps.h"
#include "game/vehicle/CarAudio.h"
#include "game/vehicle/CarInteractable.h"
#include "tests/e2e/GameRun.h"

namespace E2E {
namespace {

bool IsRoadStep(const AudioClipPtr& clip) { return clip && clip->Name().starts_with("footstep_road_"); }

TEST(GameSounds, TheRealPlayerStepsByGroundAndTheRealCarSoundsAsItIsStartedAndDriven) {
  GameRun game;
  ASSERT_TRUE(game.started);
  game.Load(1);
  game.Frames(30);
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
  FPSController* player = FPSController::Instance();
  ASSERT_NE(player, nullptr);
  // The starting car and the first motorcycle, each with its three sounds.
  const std::vector<CarAudio*> cars = FindObjectsOfType<CarAudio>();
  EXPECT_GE(cars.size(), 2u);
  for (CarAudio* a : cars) {
    EXPECT_TRUE(a->StartSource() && a->EngineSource() && a->MovingSource()) << a->GetGameObject()->Name();
    if (a->EngineSource()) {
      EXPECT_TRUE(a->EngineSource()->Loop());
    }
  }
  Footsteps* steps = player->GetGameObject()->GetComponentInChildren<Footsteps>();
  ASSERT_NE(steps, nullptr);

  // From the start in the desert straight across the road (z -4..4) and on.
  const Vec3 start = player->GetTransform()->Position();
  int desert = 0, road = 0, wrong = 0;
  AudioClipPtr last;
  for (int i = 0; i < 60 * 10 && player->GetTransform()->Position().z < 9; ++i) {
    const float before = steps->DistanceTimer();
    game.Key(KeyCode::W, true);
    game.Frames(1);
    if (steps->DistanceTimer() >= before) continue;
    const float z = player->GetTransform()->Position().z;
    const bool roadSound = IsRoadStep(steps->LastClip());
    const bool overRoad = z > -3.5f && z < 3.5f, overDesert = z < -4.5f || z > 4.5f;  // the edges can go either way
    if (overRoad || overDesert) ++(roadSound == overRoad ? (overRoad ? road : desert) : wrong);
    EXPECT_NE(steps->LastClip(), last) << "the same clip twice in a row at z " << z;
    last = steps->LastClip();
  }
  game.Key(KeyCode::W, false);
  EXPECT_GT(player->GetTransform()->Position().z - start.z, 20.0f);
  EXPECT_GE(road, 3);
  EXPECT_GE(desert, 6);
  EXPECT_EQ(wrong, 0);

  // The starting car, built, with its driver in and the key turned.
  CarControllerV2* car = game.BuildStarterCar();
  ASSERT_NE(car, nullptr);
  CarAudio* sounds = car->GetGameObject()->GetComponentInChildren<CarAudio>();
  ASSERT_NE(sounds, nullptr);
  ASSERT_TRUE(sounds->StartSource() && sounds->EngineSource() && sounds->MovingSource());
  car->GetGameObject()->GetComponentInChildren<CarInteractable>()->OnClick();
  game.Frames(5);
  ASSERT_TRUE(player->IsInCar);
  const AudioClipPtr stepBefore = steps->LastClip();
  car->GetGameObject()->GetComponentInChildren<CarStartInteraction>()->OnClick();
  game.Frames(1);
  EXPECT_TRUE(sounds->StartSource()->IsPlaying());
  EXPECT_FALSE(sounds->EngineSource()->IsPlaying());
  game.Frames(60);
  EXPECT_TRUE(sounds->EngineSource()->IsPlaying());
  const float idlePitch = sounds->EngineSource()->Pitch();
  EXPECT_NEAR(idlePitch, 0.5f, 0.01f);

  // Full throttle down the road: the pitch rises, and past 36 km/h the tyres roll.
  int rollingFrom = -1;
  for (int f = 0; f < 60 * 20 && rollingFrom < 0; ++f) {
    game.Key(KeyCode::W, true);
    game.Frames(1);
    if (sounds->MovingSource()->IsPlaying()) rollingFrom = f;
  }
  ASSERT_GE(rollingFrom, 0) << "never past 36 km/h: " << car->GetSpeedKmH() << " km/h";
  EXPECT_GT(car->GetSpeedKmH(), 35.0f);
  EXPECT_GT(sounds->EngineSource()->Pitch(), idlePitch + 0.1f);
  game.Frames(60);
  EXPECT_TRUE(sounds->MovingSource()->IsPlaying());
  game.Key(KeyCode::W, false);
  EXPECT_EQ(steps->LastClip(), stepBefore);  // not a step in the car
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

}  // namespace
}  // namespace E2E
