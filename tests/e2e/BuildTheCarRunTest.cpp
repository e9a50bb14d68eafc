// The real game scene, headless, keys and mouse only: the player builds the
// stripped starting car by hand. He walks to each loose part, reads its prompt,
// takes it with F, carries it to its slot (the part takes the accept colour and
// the prompt offers to install it) and installs it with F: the engine, the
// four doors and the four wheels. One wheel is first dropped beside the car, one is
// taken off again and put back. Then a canister at the filler until the tank
// holds its fuel, into the seat, the parking brake, the ignition, the brake
// off, and 1 km down the road.
//
// With RW_SHOTS_DIR set (under a display, e.g. xvfb-run) it also draws a few
// moments of the run into PNG files there, for a person to look at.

#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/input/PlayerInput.h"
#include "game/interaction/CarPartHandler.h"
#include "game/interaction/InteractionInfoManager.h"
#include "game/interaction/InteractionManager.h"
#include "game/items/FuelContainer.h"
#include "game/items/Item.h"
#include "game/player/PlayerStateController.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartPlacement.h"
#include "game/vehicle/CarPartsState.h"
#include "tests/e2e/CarBuilder.h"
#include "tests/e2e/ShotWindow.h"

namespace E2E {
namespace {

constexpr float kCarryPitch = CarBuilder::kCarryPitch;


class BuildTheCarRun : public ::testing::Test {
 protected:
  void Shot(const std::string& name) { shots.Shot(game, name); }

  void SetUp() override {
    game.Load(1);
    game.Frames(60);  // the row streams in, the bodies settle
    player = FPSController::Instance();
    car = GameRun::StarterCar();
    manager = InteractionManager::Instance();
    prompt = InteractionInfoManager::Instance();
    handler = CarPartHandler::Instance();
    ASSERT_TRUE(player && car && manager && prompt && handler && prompt->Widget() && prompt->Widget()->Label());
    bot = std::make_unique<PlayerBot>(PlayerBot{game, player});
    build = std::make_unique<CarBuilder>(game, *bot, car);
    build->beforeInstall = [this](const std::string& slotId) {
      if (slotId == "wheel_rr") Shot("carry_wheel_accept");
    };
  }

  Vec3 CarPoint(const Vec3& local) const { return build->CarPoint(local); }
  Vec3 CarLocal(const Vec3& world) const { return build->CarLocal(world); }
  CarPlacementV2* Slot(const std::string& id) const { return build->Slot(id); }
  static Vec3 BoxCentre(Component* on) { return CarBuilder::BoxCentre(on); }
  CarPartBase* LoosePart(const std::string& name) const { return build->LoosePart(name); }
  std::string Prompt() const { return build->Prompt(); }
  Vec3 StandingPoint(const Vec3& point, const Vec3& outwardLocal) const {
    return build->StandingPoint(point, outwardLocal);
  }
  void WalkRound(const Vec3& goalLocal, float pitch) { build->WalkRound(goalLocal, pitch); }
  void TakeUp(CarPartBase* part, const std::string& label) { build->TakeUp(part, label); }
  void Lift() { build->Lift(); }
  void Bring(const std::function<Vec3()>& point, const Vec3& outwardLocal) { build->Bring(point, outwardLocal); }
  void Install(const std::string& name, const std::string& label, const std::string& slotId, const Vec3& outwardLocal) {
    build->Install(name, label, slotId, outwardLocal);
  }

  bool Has(CarCondition c) const { return car->Conditions()->HasCondition(c); }
  int EnabledWheels() const {
    int n = 0;
    for (auto* list : {&car->Wheels().FrontWheels, &car->Wheels().RearWheels})
      for (auto& w : *list) n += w->Enabled() ? 1 : 0;
    return n;
  }

  ShotWindow shots;  // before the runtime
  GameRun game;
  std::unique_ptr<PlayerBot> bot;
  std::unique_ptr<CarBuilder> build;
  FPSController* player = nullptr;
  CarControllerV2* car = nullptr;
  InteractionManager* manager = nullptr;
  InteractionInfoManager* prompt = nullptr;
  CarPartHandler* handler = nullptr;
};

const Vec3 kLeft(-1, 0, 0), kRight(1, 0, 0), kAhead(0, 0, 1);

TEST_F(BuildTheCarRun, BuildFuelStartAndDriveAKilometreByKeysAndMouseOnly) {
  ASSERT_TRUE(car->Parts() && car->Parts()->Parts().empty());
  ASSERT_FALSE(car->Conditions()->CanStart());
  const float fuelAtStart = car->Conditions()->Fuel;

  // The engine first: it sits on the front of the bonnet.
  ASSERT_NO_FATAL_FAILURE(Install("engine", "Engine", "engine", kAhead));
  EXPECT_TRUE(Has(CarCondition::Engine));
  EXPECT_EQ(car->WheelCountPlaced(), 0);

  // A wheel let go beside the car, away from its slot, stays a loose body and falls to the ground.
  {
    CarPartBase* wheel = LoosePart("wheel");
    ASSERT_NO_FATAL_FAILURE(TakeUp(wheel, "Wheel"));
    ASSERT_TRUE(bot->WalkTo([this] { return CarPoint(Vec3(4.0f, 0, 3.0f)); }, kCarryPitch));
    bot->TurnTo([this] { return CarPoint(Vec3(4.0f, 0, 9.0f)); }, 0);  // along the car, clear of it
    game.Frames(30);
    EXPECT_EQ(wheel->Target(), nullptr);
    bot->PressF();
    EXPECT_EQ(handler->Current(), nullptr);
    game.Frames(120);
    EXPECT_FALSE(wheel->IsPlaced());
    ASSERT_TRUE(wheel->HasBody());
    EXPECT_FALSE(wheel->GetBody()->IsKinematic());
    EXPECT_LT(glm::length(wheel->GetBody()->Velocity()), 0.1f) << "at rest";
    EXPECT_LT(wheel->GetTransform()->Position().y, 0.5f) << "on the ground";
    EXPECT_EQ(car->WheelCountPlaced(), 0);
    EXPECT_EQ(car->Parts()->Parts().size(), 1u);
  }

  // The right side: front and rear wheel make the side, then the door.
  ASSERT_NO_FATAL_FAILURE(Install("wheel", "Wheel", "wheel_fr", kRight));
  EXPECT_TRUE(Has(CarCondition::WheelFrontRight));
  EXPECT_EQ(EnabledWheels(), 0) << "one wheel does not make a side";
  ASSERT_NO_FATAL_FAILURE(Install("wheel", "Wheel", "wheel_rr", kRight));
  EXPECT_TRUE(Has(CarCondition::WheelBackRight));
  EXPECT_EQ(EnabledWheels(), 2);
  ASSERT_NO_FATAL_FAILURE(Install("doorRight", "Right door", "door_right", kRight));
  ASSERT_NO_FATAL_FAILURE(Install("doorRearRight", "Right rear door", "door_rear_right", kRight));
  if (shots.window) {  // the half-built car from its front left corner, where the wheels are missing
    ASSERT_TRUE(bot->WalkTo([this] { return CarPoint(Vec3(4.5f, 0, 5.5f)); }));
    ASSERT_TRUE(bot->WalkTo([this] { return CarPoint(Vec3(-4.0f, 0, 5.5f)); }));
    bot->AimAt(car->GetTransform()->Position());
    Shot("car_half_built");
  }

  // The left side, round the back of the car.
  ASSERT_NO_FATAL_FAILURE(Install("wheel", "Wheel", "wheel_rl", kLeft));
  EXPECT_TRUE(Has(CarCondition::WheelBackLeft));
  ASSERT_NO_FATAL_FAILURE(Install("wheel", "Wheel", "wheel_fl", kLeft));
  EXPECT_TRUE(Has(CarCondition::WheelFrontLeft));
  EXPECT_EQ(EnabledWheels(), 4);
  ASSERT_NO_FATAL_FAILURE(Install("doorLeft", "Left door", "door_left", kLeft));
  ASSERT_NO_FATAL_FAILURE(Install("doorRearLeft", "Left rear door", "door_rear_left", kLeft));
  EXPECT_EQ(car->Parts()->Parts().size(), 9u);
  EXPECT_EQ(car->WheelCountPlaced(), 4);
  EXPECT_EQ(car->AllWheels().size(), 4u);
  EXPECT_TRUE(car->Conditions()->CanStart());
  game.Frames(60);
  for (auto& w : car->AllWheels()) EXPECT_TRUE(w->IsGrounded()) << "up on its wheels";

  // Taking the front left wheel off again: its condition goes and the left side stops; put back, it drives again.
  {
    CarPlacementV2* slot = Slot("wheel_fl");
    CarPartBase* wheel = slot->ContainedData();
    ASSERT_NE(wheel, nullptr);
    auto centre = [wheel] { return BoxCentre(wheel); };
    ASSERT_TRUE(bot->WalkTo([this, centre] { return StandingPoint(centre(), kLeft); }));
    bot->AimAt(centre);
    EXPECT_EQ(Prompt(), "<br>Wheel<br> Pick up: F");
    bot->PressF();
    ASSERT_EQ(handler->Current(), wheel);
    EXPECT_FALSE(wheel->IsPlaced());
    EXPECT_FALSE(Has(CarCondition::WheelFrontLeft));
    EXPECT_EQ(car->Conditions()->TryGetPart(CarCondition::WheelFrontLeft), nullptr);
    EXPECT_EQ(car->Parts()->Parts().size(), 8u);
    EXPECT_EQ(EnabledWheels(), 2) << "the left side is incomplete";
    game.Frames(20);
    EXPECT_EQ(wheel->Target(), slot) << "still in its slot's trigger";
    EXPECT_EQ(Prompt(), "<br>Wheel<br> Install: F");
    bot->PressF();
    ASSERT_TRUE(wheel->IsPlaced());
    EXPECT_TRUE(Has(CarCondition::WheelFrontLeft));
    EXPECT_EQ(EnabledWheels(), 4);
  }

  // Fuel: a canister carried to the filler on the left rear flank pours all it holds.
  {
    FuelContainer* canister = nullptr;
    for (FuelContainer* c : FindObjectsOfType<FuelContainer>())
      if (!canister || glm::distance(c->GetTransform()->Position(), car->GetTransform()->Position()) <
                           glm::distance(canister->GetTransform()->Position(), car->GetTransform()->Position()))
        canister = c;
    ASSERT_NE(canister, nullptr);
    const float inCanister = canister->Fuel;
    const float tankBefore = car->Conditions()->Fuel;
    const Vec3 lying = BoxCentre(canister);
    Vec3 towardCar = car->GetTransform()->Position() - lying;
    towardCar.y = 0;
    const Vec3 stand = lying + glm::normalize(towardCar) * 2.3f;
    WalkRound(CarLocal(stand), 0);
    ASSERT_TRUE(bot->WalkTo(stand));
    bot->AimAt([canister] { return BoxCentre(canister); });
    EXPECT_EQ(Prompt(), "<br>Fuel canister<br> Pick up: F");
    Shot("canister_prompt");
    bot->PressF();
    ASSERT_TRUE(manager->IsHandling());
    Transform* filler = car->GetTransform()->Find("FuelInput");
    ASSERT_NE(filler, nullptr);
    // Held just outside the middle of the filler box, against the flank.
    auto inlet = [this, filler] {
      return BoxCentre(filler->GetGameObject()->GetComponent<BoxCollider>()) +
             car->GetTransform()->TransformDirection(kLeft) * 0.1f;
    };
    Lift();
    ASSERT_NO_FATAL_FAILURE(Bring(inlet, kLeft));
    for (int i = 0; i < 60 && canister->Target() != car; ++i) game.Frames(1);
    ASSERT_EQ(canister->Target(), car) << "the canister touches the filler: at " << Text(CarLocal(BoxCentre(canister)))
                                       << ", the filler at "
                                       << Text(CarLocal(
                                              BoxCentre(filler->GetGameObject()->GetComponent<BoxCollider>())));
    Transform* label = canister->GetTransform()->Find("Info");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->GetGameObject()->ActiveSelf());
    game.Frames(40);
    Shot("canister_at_filler");
    for (int i = 0; i < 60 * 8 && canister->Fuel >= 0.05f; ++i) game.Frames(1);
    EXPECT_LT(canister->Fuel, 0.05f);
    EXPECT_NEAR(car->Conditions()->Fuel, tankBefore + inCanister, 0.06f) << "the canister's fuel is in the tank";
    bot->TurnTo([this] { return CarPoint(Vec3(-4, 0, 6)); }, 0);
    bot->PressF();
    EXPECT_FALSE(manager->IsHandling());
  }
  EXPECT_GT(car->Conditions()->Fuel, fuelAtStart + 8.5f);

  // Into the driver's seat through the open window of the driver's door.
  auto trigger = [this](const char* path) {
    Transform* t = car->GetTransform()->Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? BoxCentre(t->GetGameObject()->GetComponent<BoxCollider>()) : Vec3(0);
  };
  ASSERT_TRUE(bot->WalkTo([this] { return CarPoint(Vec3(-1.9f, 0, -0.3f)); }));
  bot->AimAt([&] { return trigger("Interior/DriverSeat/SeatTrigger"); });
  EXPECT_EQ(Prompt(), "<br>Interact<br>Get in");
  bot->PressF();
  ASSERT_TRUE(player->IsInCar);
  ASSERT_EQ(PlayerInput::Instance()->CurrentCar(), car);

  // Parking brake on, ignition, brake off: each clicked through the interaction manager.
  bot->AimAt([&] { return trigger("Interior/ParkingBrake"); });
  EXPECT_EQ(Prompt(), "<br>Interact<br>Parking brake");
  bot->PressF();
  ASSERT_TRUE(car->Conditions()->IsBrake());
  bot->AimAt([&] { return trigger("Interior/Ignition"); });
  EXPECT_EQ(Prompt(), "<br>Interact<br>Start the engine");
  bot->PressF();
  ASSERT_TRUE(car->Conditions()->IsStarted());
  EXPECT_TRUE(game.log.Contains("[CarConditionsV2] Engine started starter_car"));
  bot->AimAt([&] { return trigger("Interior/ParkingBrake"); });
  bot->PressF();
  ASSERT_FALSE(car->Conditions()->IsBrake()) << "released";

  // A kilometre down the road, throttle held, the lane kept by short taps of A and D.
  bot->AimAt(CarPoint(Vec3(0, 0.5f, 30)));
  const Vec3 start = car->GetTransform()->Position();
  const float lane = start.z;
  const float fuelAtDrive = car->Conditions()->Fuel;
  game.Key(KeyCode::W, true);
  int frames = 0;
  for (; car->GetTransform()->Position().x - start.x < 1000 && frames < 60 * 90; ++frames) {
    // Where the car will be 20 m on, against the lane (+z is left of it): tap the other way.
    const float ahead = car->GetTransform()->Position().z - lane + 20.0f * car->GetTransform()->Forward().z;
    const bool tap = frames % 8 == 0;
    game.Key(KeyCode::D, tap && ahead > 0.4f);
    game.Key(KeyCode::A, tap && ahead < -0.4f);
    game.Frames(1);
  }
  game.Key(KeyCode::W, false);
  game.Key(KeyCode::A, false);
  game.Key(KeyCode::D, false);
  EXPECT_GE(car->GetTransform()->Position().x - start.x, 1000.0f) << "ran dry or stalled after " << frames;
  EXPECT_NEAR(car->GetTransform()->Position().z, lane, 2.5f) << "left the road";
  EXPECT_GT(glm::dot(car->GetTransform()->Up(), Vec3(0, 1, 0)), 0.95f);
  EXPECT_LT(car->Conditions()->Fuel, fuelAtDrive - 5.0f) << "driving burns fuel";
  EXPECT_GT(car->Conditions()->Fuel, 0.1f);
  EXPECT_EQ(car->Parts()->Parts().size(), 9u);
  EXPECT_EQ(car->WheelCountPlaced(), 4);
  EXPECT_TRUE(Has(CarCondition::Engine));
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

}  // namespace
}  // namespace E2E

namespace E2E {
namespace {

// A new player at a calm pace: about 2 s to find and aim at each thing
// (1.25 s looking about, then a slow turn closing 5 % of the way per frame),
// walking only (W, never Shift), no console. He builds the car, pours the
// first canister (which alone completes the checklist's fuel step) and the
// second, gets in, starts the engine and drives 2 km without dying.
TEST_F(BuildTheCarRun, AHumanPacedNewPlayerBuildsFuelsAndDrivesTwoKilometres) {
  bot->lookShare = 0.05f;
  bot->findFrames = 75;
  const double started = Time::GameTime();
  const float hungerRate = FloatField(FindObjectOfType<PlayerStateController>(), "FoodReduce");

  for (auto [name, label, slot, side] :
       {std::tuple{"engine", "Engine", "engine", kAhead}, std::tuple{"wheel", "Wheel", "wheel_fr", kRight},
        std::tuple{"wheel", "Wheel", "wheel_rr", kRight}, std::tuple{"doorRight", "Right door", "door_right", kRight},
        std::tuple{"doorRearRight", "Right rear door", "door_rear_right", kRight},
        std::tuple{"wheel", "Wheel", "wheel_rl", kLeft}, std::tuple{"wheel", "Wheel", "wheel_fl", kLeft},
        std::tuple{"doorLeft", "Left door", "door_left", kLeft},
        std::tuple{"doorRearLeft", "Left rear door", "door_rear_left", kLeft}}) {
    SCOPED_TRACE(slot);
    ASSERT_NO_FATAL_FAILURE(Install(name, label, slot, side));
    ASSERT_FALSE(player->IsDead());
  }
  ASSERT_TRUE(car->Conditions()->CanStart());

  // Hungry by now: he eats a tin from beside the start (F takes it, E eats it).
  {
    Item* food = nullptr;
    for (Item* i : FindObjectsOfType<Item>())
      if (i->Type == ItemType::Food && (!food || glm::distance(i->GetTransform()->Position(), player->GetTransform()->Position()) <
                                                     glm::distance(food->GetTransform()->Position(), player->GetTransform()->Position())))
        food = i;
    ASSERT_NE(food, nullptr) << "food lies near the start";
    const Vec3 at = food->GetTransform()->Position();
    Vec3 toward = player->GetTransform()->Position() - at;
    toward.y = 0;
    ASSERT_TRUE(bot->WalkTo(at + glm::normalize(toward) * 1.5f));
    bot->AimAt(at);
    const float before = player->Food();
    bot->PressF();
    bot->Press(KeyCode::E);
    EXPECT_GT(player->Food(), before + 20) << "eaten";
  }

  // Two canisters at the filler; the first alone fills the checklist's 13.2.
  Transform* filler = car->GetTransform()->Find("FuelInput");
  ASSERT_NE(filler, nullptr);
  auto inlet = [this, filler] {
    return BoxCentre(filler->GetGameObject()->GetComponent<BoxCollider>()) +
           car->GetTransform()->TransformDirection(kLeft) * 0.1f;
  };
  for (int n = 0; n < 2; ++n) {
    FuelContainer* canister = nullptr;
    auto away = [this](const FuelContainer* c) {
      return glm::distance(c->GetTransform()->Position(), car->GetTransform()->Position());
    };
    for (FuelContainer* c : FindObjectsOfType<FuelContainer>())
      if (c->Fuel > 1 && (!canister || away(c) < away(canister))) canister = c;
    ASSERT_NE(canister, nullptr);
    const Vec3 lying = BoxCentre(canister);
    Vec3 towardCar = car->GetTransform()->Position() - lying;
    towardCar.y = 0;
    const Vec3 stand = lying + glm::normalize(towardCar) * 2.3f;
    WalkRound(CarLocal(stand), 0);
    ASSERT_TRUE(bot->WalkTo(stand));
    bot->AimAt([canister] { return BoxCentre(canister); });
    bot->PressF();
    ASSERT_TRUE(manager->IsHandling());
    Lift();
    ASSERT_NO_FATAL_FAILURE(Bring(inlet, kLeft));
    // He holds it there until its label shows it empty.
    for (int i = 0; i < 60 * 8 && canister->Fuel >= 0.1f; ++i) game.Frames(1);
    if (n == 0) {
      EXPECT_GE(car->Conditions()->Fuel, 13.2f) << "one canister completes the fuel step";
    }
    bot->TurnTo([this] { return CarPoint(Vec3(-4, 0, 6)); }, 0);
    bot->PressF();
    ASSERT_FALSE(manager->IsHandling());
  }

  auto trigger = [this](const char* path) {
    Transform* t = car->GetTransform()->Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? BoxCentre(t->GetGameObject()->GetComponent<BoxCollider>()) : Vec3(0);
  };
  ASSERT_TRUE(bot->WalkTo([this] { return CarPoint(Vec3(-1.9f, 0, -0.3f)); }));
  bot->AimAt([&] { return trigger("Interior/DriverSeat/SeatTrigger"); });
  bot->PressF();
  ASSERT_TRUE(player->IsInCar);
  bot->AimAt([&] { return trigger("Interior/Ignition"); });
  bot->PressF();
  ASSERT_TRUE(car->Conditions()->IsStarted());
  if (car->Conditions()->IsBrake()) {
    bot->AimAt([&] { return trigger("Interior/ParkingBrake"); });
    bot->PressF();
  }
  const double built = Time::GameTime() - started;

  bot->lookShare = 0.3f;  // on the road he steers with A and D, the view held ahead
  bot->findFrames = 0;
  bot->AimAt(CarPoint(Vec3(0, 0.5f, 30)));
  const Vec3 start = car->GetTransform()->Position();
  const float lane = start.z;
  game.Key(KeyCode::W, true);
  int frames = 0;
  for (; car->GetTransform()->Position().x - start.x < 2000 && frames < 60 * 150 && !player->IsDead(); ++frames) {
    const float ahead = car->GetTransform()->Position().z - lane + 20.0f * car->GetTransform()->Forward().z;
    // Taps keep the lane; heading well off it (the car was shoved askew while he built) he holds the key.
    const bool tap = frames % 8 == 0 || std::fabs(ahead) > 2.0f;
    game.Key(KeyCode::D, tap && ahead > 0.4f);
    game.Key(KeyCode::A, tap && ahead < -0.4f);
    game.Frames(1);
  }
  game.Key(KeyCode::W, false);
  game.Key(KeyCode::A, false);
  game.Key(KeyCode::D, false);
  std::printf("human pace: built, fuelled and started in %.0f s of game time, 2 km in %.0f s more; food %.0f, "
              "health %.0f (food falls %.2f/s)\n",
              built, frames / 60.0, player->Food(), player->Health(), hungerRate);
  EXPECT_GE(car->GetTransform()->Position().x - start.x, 2000.0f) << "ran dry or stalled after " << frames;
  EXPECT_NEAR(car->GetTransform()->Position().z, lane, 2.5f) << "left the road";
  EXPECT_FALSE(player->IsDead());
  EXPECT_GT(player->Health(), 0);
  EXPECT_GT(car->Conditions()->Fuel, 0.1f);
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

}  // namespace
}  // namespace E2E
