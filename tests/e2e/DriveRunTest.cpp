// One scripted session on the game scene: the starting car built from its
// loose parts, walk to it with keys and mouse, sit down, start the engine, drive 2 km east down the streamed road,
// stop, get out and walk. Every frame checks the streamed row; the end checks the group cells, the motorcycles, the
// distance and the fuel burnt.

#include <map>
#include <set>

#include "engine/input/InputScript.h"
#include "engine/physics/Rigidbody.h"
#include "game/input/PlayerInput.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarInteractable.h"
#include "game/world/SegmentSpawner.h"
#include "tests/e2e/GameRun.h"

namespace E2E {
namespace {

// Walk: look right toward the car while standing, then walk to it; sit down and start the engine.
constexpr const char* kApproach = R"(
# let the row stream in and the bodies settle
60 mouse_delta 16 0
61 mouse_delta 16 0
62 mouse_delta 16 0
63 mouse_delta 16 0
64 mouse_delta 16 0
65 mouse_delta 16 0
66 mouse_delta 16 0
67 mouse_delta 16 0
68 mouse_delta 16 0
69 mouse_delta 16 0
80 key W down
170 key W up
200 console seat
210 console ignition
)";

class DriveRun : public ::testing::Test {
 protected:
  void SetUp() override {
    loadToken = SegmentSpawner::OnSegmentLoaded.Add([this](Segment* s) {
      ++createdThisFrame;
      templateAt[s->GridPos.x] = s->ID;
      if (s->BikeSpawnPoint()) bikeCells.insert(s->GridPos.x);
    });
    unloadToken = SegmentSpawner::OnSegmentUnloaded.Add([this](IVec2 p) { unloadedThisFrame.push_back(p); });
    game.Load(1);
    spawner = SegmentSpawner::Instance();
    player = FPSController::Instance();
    car = game.BuildStarterCar();
    ASSERT_TRUE(spawner && player && car);
    segments = spawner->_sParent.Get();
    ASSERT_NE(segments, nullptr);
  }
  void TearDown() override {
    SegmentSpawner::OnSegmentLoaded.Remove(loadToken);
    SegmentSpawner::OnSegmentUnloaded.Remove(unloadToken);
  }

  // One frame, then the streaming rules for the row around the player.
  void Frame() {
    createdThisFrame = 0;
    unloadedThisFrame.clear();
    const Vec3 carBefore = car->Body()->Position();
    const float fuelBefore = car->Conditions()->Fuel;
    game.Frames(1);
    if (fuelAtIgnition < 0 && car->Conditions()->IsStarted()) fuelAtIgnition = fuelBefore;  // started this frame
    ++frames;
    ASSERT_LE(createdThisFrame, 1) << "frame " << frames;
    const IVec2 cell = spawner->CellOf(player->GetTransform()->Position());
    std::set<int> active;
    for (auto& s : spawner->Segments()) {
      ASSERT_TRUE(s) << "frame " << frames;
      ASSERT_EQ(s->GridPos.y, 0);
      ASSERT_TRUE(active.insert(s->GridPos.x).second) << "cell " << s->GridPos.x << " twice";
      // Only the row around the player is kept (a cell made this frame may lag one frame behind).
      if (createdThisFrame == 0) {
        ASSERT_LE(std::abs(s->GridPos.x - cell.x), 2) << "frame " << frames;
      }
    }
    // Missing cells of the row are waiting on the stack; the catch-up ends within five frames.
    int missing = 0;
    for (int x = cell.x - 2; x <= cell.x + 2; ++x) {
      if (active.count(x)) continue;
      ++missing;
      const auto& stack = spawner->SpawnStack();
      ASSERT_NE(std::find(stack.begin(), stack.end(), IVec2(x, 0)), stack.end()) << "cell " << x << " forgotten";
    }
    catchUp = missing ? catchUp + 1 : 0;
    ASSERT_LE(catchUp, 5) << "frame " << frames;
    maxMissingWhileRunning = std::max(maxMissingWhileRunning, frames > 10 ? missing : 0);
    // Released cells lie behind the player and their objects are gone by the end of the frame.
    for (IVec2 p : unloadedThisFrame) {
      EXPECT_LT(p.x, cell.x - 2);
      ++released;
    }
    ASSERT_EQ(static_cast<size_t>(segments->ChildCount()), spawner->Segments().size()) << "frame " << frames;

    // The burn this frame at the rates from the car's content, by our own speed reading.
    if (car->Conditions()->IsStarted()) {
      const float speed = glm::length(car->Body()->Position() - carBefore) / kDt;
      expectedBurn += (speed > 5.0f ? moveRate : idleRate) * kDt;
      ++runningFrames;
    }
  }
  void Frames(int n) {
    for (int i = 0; i < n && !HasFatalFailure(); ++i) Frame();
  }
  float Distance(const Vec3& a, const Vec3& b) const { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

  GameRun game;
  SegmentSpawner* spawner = nullptr;
  FPSController* player = nullptr;
  CarControllerV2* car = nullptr;
  Transform* segments = nullptr;
  EventToken loadToken = 0, unloadToken = 0;
  int createdThisFrame = 0;
  std::vector<IVec2> unloadedThisFrame;
  std::map<int, std::string> templateAt;  // last template made at each cell
  std::set<int> bikeCells;
  int frames = 0, catchUp = 0, maxMissingWhileRunning = 0, released = 0, runningFrames = 0;
  float idleRate = 0, moveRate = 0;
  double expectedBurn = 0;
  bool bikeChecked = false;
  float fuelAtIgnition = -1;
};

TEST_F(DriveRun, WalkSitDriveTwoKilometresStopGetOutAndWalk) {
  idleRate = FloatField(car->Conditions(), "_idleFuelReduce");
  moveRate = FloatField(car->Conditions(), "_moveFuelReduce");
  ASSERT_GT(moveRate, idleRate);
  ASSERT_GT(idleRate, 0);

  InputScript script;
  std::string error;
  ASSERT_TRUE(InputScript::Parse(kApproach, script, error)) << error;
  auto& scriptPlayer = game.runtime.Service<InputScriptPlayer>();
  scriptPlayer.Play(script, [this](const std::string& line) { EXPECT_TRUE(game.Console().Execute(line)) << line; });

  // Standing, then turning toward the car.
  Frames(60);
  ASSERT_FALSE(HasFatalFailure());
  const Vec3 start = player->GetTransform()->Position();
  EXPECT_TRUE(player->IsGrounded());
  const float before = Distance(start, car->GetTransform()->Position());
  Frames(20);
  EXPECT_GT(player->Yaw(), 15.0f);  // the mouse turned him right, toward the car
  // Walking closes most of the gap.
  Frames(110);
  const float after = Distance(player->GetTransform()->Position(), car->GetTransform()->Position());
  EXPECT_LT(after, before - 4.0f);
  EXPECT_GT(player->GetTransform()->Position().y, 0.5f);

  Frames(25);  // seat (frame 200) and ignition (frame 210) from the script
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(scriptPlayer.Finished());
  ASSERT_TRUE(player->IsInCar);
  ASSERT_EQ(PlayerInput::Instance()->CurrentSeat()->Car(), car);
  ASSERT_TRUE(car->Conditions()->IsStarted());
  ASSERT_GT(fuelAtIgnition, 0);
  const double carX0 = car->GetTransform()->Position().x;

  // Full throttle east until 2 km are behind.
  game.Key(KeyCode::W, true);
  int driveFrames = 0;
  while (car->GetTransform()->Position().x - carX0 < 2000.0 && driveFrames < 60 * 200 && !HasFatalFailure()) {
    Frame();
    ++driveFrames;
    // Passing the first gas station: its motorcycle stands parked on its wheels.
    if (!bikeChecked && car->GetTransform()->Position().x > 500.0f) {
      bikeChecked = true;
      CarControllerV2* bike = CarManager::Instance()->GetById("bike_10_0");
      ASSERT_NE(bike, nullptr);
      EXPECT_GT(glm::dot(bike->GetTransform()->Up(), Vec3(0, 1, 0)), 0.95f);
      EXPECT_LT(glm::length(bike->Body()->Velocity()), 0.2f);
      EXPECT_NEAR(bike->GetTransform()->Position().y, 0.6f, 0.4f);
      for (auto& wheel : bike->AllWheels()) EXPECT_TRUE(wheel->IsGrounded());
    }
  }
  EXPECT_TRUE(bikeChecked);
  ASSERT_FALSE(HasFatalFailure());
  game.Key(KeyCode::W, false);
  const Vec3 driven = car->GetTransform()->Position();
  EXPECT_GE(driven.x - carX0, 2000.0) << "the car stalled";
  EXPECT_NEAR(driven.z, -2.3f, 2.5f) << "left the road";
  EXPECT_GT(glm::dot(car->GetTransform()->Up(), Vec3(0, 1, 0)), 0.95f);
  EXPECT_GT(car->GetSpeedKmH(), 60.0f);
  // The seated player travelled with the car, so the row followed him.
  EXPECT_LT(Distance(player->GetTransform()->Position(), driven), 2.0f);

  // Handbrake (Space) to a stop.
  game.Key(KeyCode::Space, true);
  int braking = 0;
  while (car->GetSpeedKmH() > 1.0f && braking < 60 * 30 && !HasFatalFailure()) {
    Frame();
    ++braking;
  }
  game.Key(KeyCode::Space, false);
  ASSERT_LT(braking, 60 * 30) << "the handbrake did not stop the car";
  Frames(10);

  // Out of the car and a few steps along the road.
  ASSERT_TRUE(game.Console().Execute("unseat"));
  EXPECT_FALSE(player->IsInCar);
  Frames(30);
  const Vec3 out = player->GetTransform()->Position();
  game.Key(KeyCode::W, true);
  Frames(60);
  game.Key(KeyCode::W, false);
  Frames(10);
  ASSERT_FALSE(HasFatalFailure());
  const Vec3 walked = player->GetTransform()->Position();
  EXPECT_GT(Distance(walked, out), 2.0f);
  EXPECT_TRUE(player->IsGrounded());
  EXPECT_GT(walked.y, 0.5f);

  // The group cells along the way: gas stations every 500 m, villages every 1,000 m (the longer interval wins).
  const int lastCell = spawner->CellOf(walked).x;
  ASSERT_GE(lastCell, 40);
  for (int x = 1; x <= lastCell + 2; ++x) {
    const std::string id = templateAt[x];
    if (x % 20 == 0) EXPECT_EQ(id, "village") << x;
    else if (x % 10 == 0) EXPECT_EQ(id, "gas_station") << x;
    else EXPECT_TRUE(id.starts_with("road_")) << x << " " << id;
  }
  EXPECT_EQ(templateAt[0].substr(0, 5), "road_");  // the origin cell never takes a group
  // Once the row is up, the cell entering range is made in the very frame the player crosses over.
  EXPECT_EQ(maxMissingWhileRunning, 0);
  EXPECT_GE(released, 40);

  // One motorcycle per motorcycle cell, registered under its cell's id: live
  // near the player; left far behind untouched, it keeps no record (its
  // segment makes it again).
  ASSERT_TRUE(bikeCells.count(10) && bikeCells.count(30));
  std::map<std::string, int> bikes;
  for (CarControllerV2* c : CarManager::Instance()->Controllers())
    if (c->UniqueId().starts_with("bike_")) ++bikes[c->UniqueId()];
  for (const auto& [id, record] : CarManager::Instance()->ParkedCars()) {
    EXPECT_EQ(record.UniqueId, id);
    EXPECT_EQ(record.PrefabId, "Motorcycle");
    if (id.starts_with("bike_")) ++bikes[id];
  }
  EXPECT_EQ(CarManager::Instance()->ParkedCars().size(), 0u) << "untouched motorcycles keep no record";
  for (const auto& [id, n] : bikes) EXPECT_EQ(n, 1) << id;
  for (const auto& [id, n] : bikes) {
    const int x = std::stoi(id.substr(5));
    EXPECT_TRUE(bikeCells.count(x)) << id;
    EXPECT_LE(std::abs(x - lastCell), 6) << id << " is far behind, yet live";
  }

  // Fuel: what the conditions burnt matches their rates over the frames the engine ran.
  // Our speed reading (distance per frame) can disagree with the body's velocity only
  // within a frame of crossing 5 m/s (twice: speeding up and braking), so allow four
  // frames at the rate difference, plus float rounding over ~5,000 subtractions from ~30.
  const float burnt = fuelAtIgnition - car->Conditions()->Fuel;
  const double tolerance = 4 * (moveRate - idleRate) * kDt + 0.01;
  EXPECT_NEAR(burnt, expectedBurn, tolerance) << runningFrames << " running frames";
  EXPECT_GT(burnt, 0.5f * moveRate * 2000.0f / 40.0f);  // at least the moving rate over the drive at ≤ 144 km/h
  // Leaving the car logs the router's caught "no seat" error by design; nothing else may fail.
  EXPECT_EQ(game.log.CountLevel(LogLevel::Error),
            game.log.Count(LogLevel::Error, "[PlayerInput] Error in SetSeat: no seat was given"))
      << game.Problems();
  EXPECT_EQ(game.ProblemCount(), 1) << game.Problems();
}

}  // namespace
}  // namespace E2E
