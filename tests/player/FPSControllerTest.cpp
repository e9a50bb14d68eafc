// The first-person controller without the physics step: its save record and
// restore, the health contract and death rule, sensitivity, look and the
// autosave request.

#include <cmath>

#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarInteractable.h"
#include "tests/player/PlayerFixture.h"

namespace PlayerTests {
namespace {

// Tests the controller through its public calls and checks the events, log lines and save record
// that come out. Most tests work without a floor; the look and jump test makes one, since a jump
// needs ground.
class FPSControllerTest : public PlayerFixture {
 protected:
  // A registered car with a driver's seat.
  CarControllerV2* MakeSeatedCar(const std::string& id, Vec3 position) {
    GameObject* root = GameObject::Create("Car");
    // Inactive while it is put together, so the creation steps run only at the end, when the id,
    // the seat and its placements are all set.
    root->SetActive(false);
    root->GetTransform()->SetPosition(position);
    root->AddComponent<CarConditionsV2>();
    auto* car = root->AddComponent<CarControllerV2>();
    // Given before activation, so the car already has this id when its creation step runs; SetData
    // looks the car up by it.
    car->OverwriteUniqueId(id);
    GameObject* seat = GameObject::Create("Seat");
    seat->GetTransform()->SetParent(root->GetTransform(), false);
    auto* s = seat->AddComponent<CarInteractable>();
    s->MutableInfo().SeatPlacement = seat->GetTransform();
    s->MutableInfo().QuitPlacement = root->GetTransform();
    root->SetActive(true);
    return car;
  }
};

// Other tests lean on these numbers. Health 70 against a full 100 gives the expected change of
// -30, and food 55 makes a death count as Killed and not as hunger.
YG::PlayerData Record() {
  YG::PlayerData d;
  d.ObjectData.Position = Vec3(1, 2, 3);
  d.ObjectData.Rotation = Math::Euler(0, 30, 0);
  d.Yaw = 390;  // yaw is not wrapped
  d.Pitch = -10;
  d.Stamina = 40;
  d.Food = 55;
  d.Health = 70;
  return d;
}

TEST_F(FPSControllerTest, SaveRecordRoundTripsThroughAnotherPlayer) {
  FPSController* p = MakePlayer(false);
  std::vector<std::pair<float, float>> damage;
  p->OnDamage.Add([&](float h, float v) { damage.emplace_back(h, v); });
  const YG::PlayerData saved = Record();
  // Nothing is seated here: IsInCar stays false and the vehicle id empty, as the log line below
  // shows.
  p->SetData(saved);

  EXPECT_EQ(log.Count(LogLevel::Info,
                      "[SetData] Enter: savedPos=(1.00, 2.00, 3.00) savedRot=(0.00, 30.00, 0.00) IsInCar=False "
                      "VehicleId="),
            1);
  EXPECT_EQ(log.Count(LogLevel::Info, "[SetData] Teleported to (1.00, 2.00, 3.00)"), 1);
  // The player starts with full health, so loading 70 is reported as damage: the new value 70 and
  // the change 70 - 100 = -30.
  EXPECT_EQ(damage, (std::vector<std::pair<float, float>>{{70.0f, -30.0f}}));  // health goes through its setter

  YG::PlayerData back = p->GetData();
  // Compared by angle, because a rotation that went through the transform can differ in its last
  // digits.
  EXPECT_LT(Math::Angle(back.ObjectData.Rotation, saved.ObjectData.Rotation), 0.01f);
  // The rotation has been checked, so it is levelled here and the equality below can cover all the
  // other fields exactly.
  back.ObjectData.Rotation = saved.ObjectData.Rotation;
  EXPECT_EQ(back, saved);
}

TEST_F(FPSControllerTest, ASeatedSaveSeatsThePlayerAgainInItsCar) {
  FPSController* p = MakePlayer(false);
  // The car must exist before SetData, which looks for it at once by the saved id.
  CarControllerV2* car = MakeSeatedCar("car_7", Vec3(10, 0, 5));
  YG::PlayerData saved = Record();
  saved.IsInCar = true;
  saved.VehicleId = "car_7";
  p->SetData(saved);

  EXPECT_TRUE(p->IsInCar);
  EXPECT_EQ(p->Car(), car);
  EXPECT_EQ(log.Count(LogLevel::Info, "[SetData] Attempting to seat into vehicle car_7"), 1);
  EXPECT_EQ(log.Count(LogLevel::Info, "[SetData] Found vehicle car_7 at pos (10.00, 0.00, 5.00)"), 1);
  EXPECT_EQ(log.Count(LogLevel::Info, "[SetData] Seated into vehicle car_7"), 1);
  const YG::PlayerData back = p->GetData();
  // The seat has to appear in the record again, or the next save would put the player on foot.
  EXPECT_TRUE(back.IsInCar);
  EXPECT_EQ(back.VehicleId, "car_7");
}

TEST_F(FPSControllerTest, AnUnknownVehicleLeavesThePlayerOnFootAtTheSavedPlace) {
  FPSController* p = MakePlayer(false);
  YG::PlayerData saved = Record();
  saved.IsInCar = true;
  saved.VehicleId = "ghost";
  p->SetData(saved);
  EXPECT_FALSE(p->IsInCar);
  EXPECT_EQ(p->Car(), nullptr);
  // The position is applied even though the seating fails, so a lost car does not also lose the
  // player's place.
  EXPECT_EQ(p->GetTransform()->Position(), Vec3(1, 2, 3));
  EXPECT_EQ(log.Count(LogLevel::Error, "[SetData] Vehicle ghost not found"), 1);
  EXPECT_FALSE(log.Contains("Seated into vehicle"));
}

TEST_F(FPSControllerTest, AFreshSaveWithItsZeroRotationStandsUpright) {
  FPSController* p = MakePlayer(false);
  // A rotation with four zeros is no rotation at all and cannot be normalised, so loading has to
  // put the identity in its place.
  p->SetData(YG::PlayerData{});
  EXPECT_LT(Math::Angle(p->GetTransform()->Rotation(), Math::Identity()), 0.01f);
}

// One step of the setter: from is set with no listeners, then the change to to is counted.
struct HealthCase {
  float from, to;
  float result;
  int heals, damages, kills;
};

TEST_F(FPSControllerTest, HealthSetterClampsAndRaisesItsEvents) {
  // 120 is cut to 100 and counts as a heal, and setting the same value raises nothing. From 0 to
  // -5 health stays 0, yet damage and kill are raised again. The kill limit lies between the last
  // two rows: 0.01 raises it and 0.02 does not.
  const HealthCase cases[] = {
      {100, 50, 50, 0, 1, 0}, {50, 120, 100, 1, 0, 0},     {10, 0, 0, 0, 1, 1},         {0, -5, 0, 0, 1, 1},
      {50, 50, 50, 0, 0, 0},  {50, 0.01f, 0.01f, 0, 1, 1}, {50, 0.02f, 0.02f, 0, 1, 0},
  };
  FPSController* p = MakePlayer(false);
  for (const HealthCase& k : cases) {
    SCOPED_TRACE(testing::Message() << k.from << " -> " << k.to);
    // The handlers hold references to counters of the previous pass, which no longer exist. They
    // must go before SetHealth puts the starting value in place and raises events of its own.
    p->OnHeal.Clear();
    p->OnDamage.Clear();
    p->OnKill.Clear();
    p->SetHealth(k.from);
    int heals = 0, damages = 0, kills = 0;
    float value = 0;
    p->OnHeal.Add([&](float, float v) {
      ++heals;
      value = v;
    });
    p->OnDamage.Add([&](float, float v) {
      ++damages;
      value = v;
    });
    p->OnKill.Add([&](float) { ++kills; });
    p->SetHealth(k.to);
    EXPECT_FLOAT_EQ(p->Health(), k.result);
    EXPECT_EQ(heals, k.heals);
    EXPECT_EQ(damages, k.damages);
    EXPECT_EQ(kills, k.kills);
    if (heals + damages) {
      // For 50 to 120 the event says 70, although health rose by only 50. A listener that adds up
      // these changes will not arrive at the real health.
      EXPECT_FLOAT_EQ(value, k.to - k.from);  // the requested change, unclamped
    }
  }
}

TEST_F(FPSControllerTest, LoadingAtZeroHealthRaisesKillAndTheDeathFollowsNextFrame) {
  FPSController* p = MakePlayer(false);
  std::vector<GameOverType> shown;
  FPSController::ShowGameOverHook = [&](GameOverType t) { shown.push_back(t); };
  int kills = 0;
  p->OnKill.Add([&](float) { ++kills; });
  YG::PlayerData saved = Record();
  saved.Health = 0;
  p->SetData(saved);
  // The setter raises the kill event at once, but being dead is decided in the frame update.
  // Between the two, IsDead is still false.
  EXPECT_EQ(kills, 1);
  EXPECT_FALSE(p->IsDead());
  w.Frames(1);
  EXPECT_TRUE(p->IsDead());
  // The game over screen is asked for once, with Killed, because food is well above the hunger
  // limit.
  EXPECT_EQ(shown, std::vector<GameOverType>{GameOverType::Killed});  // food 55
  EXPECT_EQ(log.Count(LogLevel::Info, "Death!"), 1);

  p->Revive();
  EXPECT_FALSE(p->IsDead());
  EXPECT_EQ(p->Food(), 100);
  // Further frames check that Revive also lifted health: if it had stayed at 0, the rule would
  // kill the player again.
  w.Frames(2);
  EXPECT_FALSE(p->IsDead());
}

TEST_F(FPSControllerTest, DeathCauseFollowsFoodAtTheMomentOfDeath) {
  struct Case {
    // The death rule has a higher limit than the kill event. Health 0.1 dies and 0.11 lives, even
    // with food at 0. Food 0.05 makes the cause hunger, while 0.1 no longer does. The type in the
    // last row is not compared, since that player stays alive.
    float health, food;
    bool dies;
    GameOverType type;
    FPSController* player;
  } cases[] = {{0.1f, 0.05f, true, GameOverType::Food, nullptr},
               {0.1f, 0.1f, true, GameOverType::Killed, nullptr},
               {0.11f, 0, false, GameOverType::Food, nullptr}};
  for (Case& k : cases) {
    k.player = MakePlayer(false);
    k.player->SetFood(k.food);
    k.player->SetHealth(k.health);
  }
  // One frame serves all three players, so each is judged with the food it has at that moment.
  w.Frames(1);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.health << "/" << k.food);
    EXPECT_EQ(k.player->IsDead(), k.dies);
    if (k.dies) {
      EXPECT_EQ(k.player->DeathType(), k.type);
    }
  }
}

// A class of its own, because the stored value has to be in place before the player is made.
class StoredZeroSensitivity : public PlayerFixture {
  float StoredSensitivity() const override { return 0; }
};

TEST_F(StoredZeroSensitivity, IsRaisedToTheMinimumAtStartButNotByLaterLoads) {
  FPSController* p = MakePlayer(false);
  EXPECT_FLOAT_EQ(p->Sensitivity(), 0.1f);
  // Sends the same stored 0 again, this time as a later load. It is taken as it stands; the
  // minimum of 0.1 belongs to the start.
  layer->OnLoadData.Invoke(layer->saves);
  EXPECT_EQ(p->Sensitivity(), 0);

  p->SetSensitivity(2.5f);
  EXPECT_FLOAT_EQ(layer->saves.Sensitivity, 2.5f);
  // The count of 1 also shows that neither the correction at the start nor the load asked for a
  // save.
  EXPECT_EQ(layer->saveProgressCalls, 1);
  DestroyImmediate(p->GetGameObject());
  // A subscription left behind would run on a destroyed controller here.
  layer->OnFirstData.Invoke();  // the dead player is no longer subscribed
}

TEST_F(FPSControllerTest, LookIsScaledClampedInPitchAndSeatedInputIgnoresMoveAndJump) {
  MakeFloor();
  FPSController* p = MakePlayer(true);
  p->SetSensitivity(2);
  // At sensitivity 2 the yaw becomes 10 * 2 = 20. The pitch runs against the input: 1000 would
  // give -2000 and stops at -89.
  p->HandleInput(InputState{.Look = {10, 1000}});
  w.Frames(1);
  EXPECT_FLOAT_EQ(p->Pitch(), -89);
  EXPECT_FLOAT_EQ(p->Yaw(), 20);
  // The other way the limit is 75 and not 89, so the range is not symmetric.
  p->HandleInput(InputState{.Look = {0, -1000}});
  w.Frames(1);
  EXPECT_FLOAT_EQ(p->Pitch(), 75);
  EXPECT_NEAR(p->Camera()->GetTransform()->LocalEulerAngles().x, 75, 1e-3);
  // An empty record, so the look input is not carried into the frames that follow.
  p->HandleInput(InputState{});
  w.Frames(30);  // settle on the floor
  ASSERT_TRUE(p->IsGrounded());

  // Seated (the flag alone, the body still dynamic): neither a step nor a jump.
  p->IsInCar = true;
  const Vec3 before = p->GetTransform()->Position();
  p->HandleInput(InputState{.Move = {0, 1}, .JumpInvoke = true, .Sprint = true});
  EXPECT_TRUE(p->IsSprinting());  // sprint is read in a car as well
  w.Frames(5);
  // Without the seat rule the jump would show here as a speed of several units upwards.
  EXPECT_NEAR(p->Body()->Velocity().y, 0, 0.05f);
  EXPECT_LT(glm::distance(p->GetTransform()->Position(), before), 0.01f);
  // Still on the ground, so it was the seat that stopped the jump and not a lack of floor.
  EXPECT_TRUE(p->IsGrounded());

  // On foot the same record jumps and walks: the ground was there all along.
  p->IsInCar = false;
  p->HandleInput(InputState{.Move = {0, 1}, .JumpInvoke = true});
  w.Frames(1);
  // The speed needed to rise 2 units under gravity of 9.81: the root of 39.24, about 6.26. The
  // tolerance leaves room for the gravity of the first step.
  EXPECT_NEAR(p->Body()->Velocity().y, std::sqrt(2 * 9.81f * 2), 0.3f);
  // Only x and z are measured, so the jump alone cannot satisfy this.
  EXPECT_GT(glm::length(Vec2(p->Body()->Velocity().x, p->Body()->Velocity().z)), 1.0f);
}

TEST_F(FPSControllerTest, SeatedTheBodyTurnsWithTheCarPivotAndWithoutOneWithTheWorld) {
  FPSController* p = MakePlayer(false);
  CarControllerV2* car = MakeSeatedCar("pivot_car", Vec3(0));
  GameObject* pivot = GameObject::Create("Pivot");
  pivot->GetTransform()->SetRotation(Math::Euler(0, 90, 0));
  car->SetCameraTargetPivot(pivot->GetTransform());
  std::vector<bool> states;
  p->OnCarStateChanged.Add([&](bool s) { states.push_back(s); });

  p->HandleInput(InputState{.Look = {10, 0}});
  w.Frames(1, 0.02f);  // yaw 10
  // Clears the look input, so the yaw stays at 10 and the angles below can be worked out.
  p->HandleInput(InputState{});
  p->IsInCar = true;
  p->SetCar(car);
  w.Frames(1, 0.02f);
  // The pivot is turned by 90 and the player's own yaw is 10, which makes 100 in the world.
  EXPECT_LT(Math::Angle(p->GetTransform()->Rotation(), Math::Euler(0, 100, 0)), 0.01f);

  car->SetCameraTargetPivot(nullptr);
  // Setting the same car again, now without a pivot, raises the state event once more; that is the
  // second true in the list below.
  p->SetCar(car);
  w.Frames(1, 0.02f);
  // With no pivot the yaw of 10 counts from the world axes.
  EXPECT_LT(Math::Angle(p->GetTransform()->Rotation(), Math::Euler(0, 10, 0)), 0.01f);
  p->SetCar(nullptr);
  EXPECT_EQ(states, (std::vector<bool>{true, true, false}));
}

TEST_F(FPSControllerTest, MovingMoreThanTwentyCentimetresAsksForASave) {
  // Starts at the origin, so the x values below are also the distances from the starting point.
  FPSController* p = MakePlayer(false, Vec3(0));
  int saves = 0;
  FPSController::InvokeSaveHook = [&] { ++saves; };
  Transform* t = p->GetTransform();
  t->SetPosition(Vec3(0.2f, 0, 0));
  w.Frames(1);
  // Exactly 0.2 is not enough; the distance has to be greater.
  EXPECT_EQ(saves, 0);
  t->SetPosition(Vec3(0.21f, 0, 0));
  w.Frames(1);
  EXPECT_EQ(saves, 1);
  t->SetPosition(Vec3(0.35f, 0, 0));
  w.Frames(1);
  // The last request was made at 0.21, so this is a distance of 0.14.
  EXPECT_EQ(saves, 1);  // measured from the last request, not the last frame
  t->SetPosition(Vec3(0.45f, 0, 0));
  w.Frames(1);
  // 0.45 - 0.21 = 0.24 asks again. Measured from the previous frame it would be only 0.10, so slow
  // walking would not save.
  EXPECT_EQ(saves, 2);
}

}  // namespace
}  // namespace PlayerTests
