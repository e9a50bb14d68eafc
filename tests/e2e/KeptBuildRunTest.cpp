// What the player built and left lying stays as he left it on the real game
// scene: loot fitted to the car rides on when its segment is released, a part
// destroyed on its slot frees the slot, a far car with parts of its own is not
// parked away, and Continue after Continue brings the same car and the same
// loose things back with the road.

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/physics/Rigidbody.h"
#include "game/input/PlayerInput.h"
#include "game/platform/DunePluginAndroid.h"
#include "game/platform/PlatformIntegration.h"
#include "game/player/FPSController.h"
#include "game/session/SaveManager.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartPlacement.h"
#include "game/vehicle/CarPartsState.h"
#include "game/world/CollectionSpawner.h"
#include "game/world/PropsManager.h"
#include "game/world/Segment.h"
#include "game/world/SegmentSpawner.h"
#include "tests/e2e/GameRun.h"

namespace E2E {
namespace {

void FreshDevice() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Paths::DataFolder(), ec))
    std::filesystem::remove_all(entry.path(), ec);
  DunePluginAndroid::ForgetSaveData();
}

YG::MSession SaveNow() {
  SaveManager::Instance()->Save();
  DunePluginAndroid::WaitForSaves();
  return PlatformIntegration::Current()->GetSaveData().Session;
}

// A later start of the game that presses Continue.
void ContinueIn(GameRun& game) {
  DunePluginAndroid::ForgetSaveData();  // a new process reads the file
  game.Load(0);
  SaveManager::Instance()->LoadCont();
  game.Frames(1);
}

// slot id -> part id of every installed part, sorted.
std::vector<std::string> Fitted(const CarControllerV2* car) {
  std::vector<std::string> out;
  for (const Ref<CarPartBase>& part : car->Parts()->Parts()) {
    EXPECT_TRUE(part) << "an empty entry among the installed parts";
    if (part) out.push_back(part->AttachedID + "=" + part->ID);
  }
  std::sort(out.begin(), out.end());
  return out;
}

CarPlacementV2* SlotOf(const CarControllerV2* car, const std::string& id) {
  for (CarPlacementV2* slot : car->GetGameObject()->GetComponentsInChildren<CarPlacementV2>())
    if (slot->ID == id) return slot;
  return nullptr;
}

CarPartBase* FirstPart(const std::string& id) {
  for (CarPartBase* part : FindObjectsOfType<CarPartBase>({.sortByInstanceId = true}))
    if (part->ID == id && !part->IsPlaced()) return part;
  return nullptr;
}

// Seated, engine on, cruising east; runs until the car is `metres` further
// along, then hands the wheel back unless told to cruise on.
void DriveEast(GameRun& game, CarControllerV2* car, float metres, int limitFrames, bool stop = true) {
  if (PlayerInput::Instance()->CurrentCar() != car) {
    ASSERT_TRUE(game.Console().Execute("seat"));
  }
  game.Frames(10);
  if (!car->Conditions()->IsStarted()) {
    ASSERT_TRUE(game.Console().Execute("ignition"));
  }
  game.Frames(90);
  ASSERT_TRUE(game.Console().Execute("autodrive 102"));
  const float start = car->GetTransform()->Position().x;
  for (int i = 0; i < limitFrames && car->GetTransform()->Position().x < start + metres; ++i) game.Frames(1);
  EXPECT_GE(car->GetTransform()->Position().x, start + metres) << "the car did not get that far";
  if (stop) {
    ASSERT_TRUE(game.Console().Execute("autodrive off"));
  }
}

TEST(KeptBuild, ALootWheelFittedRidesAKilometreAndBackAndComesBackOnItsSlotAfterContinue) {
  FreshDevice();
  {
    GameRun game;
    game.Load(1);
    CarControllerV2* car = game.BuildStarterCar();
    ASSERT_NE(car, nullptr);
    // The front-left wheel off, and a wheel of the road's loot in its place.
    CarPlacementV2* slot = SlotOf(car, "wheel_fl");
    ASSERT_TRUE(slot && slot->ContainedData());
    CarPartBase* own = slot->ContainedData();
    own->Free();
    own->GetTransform()->SetPosition(own->GetTransform()->Position() + Vec3(0, 0, -4));
    SegmentSpawner* spawner = SegmentSpawner::Instance();
    Segment* home = nullptr;
    for (const Ref<Segment>& s : spawner->Segments())
      if (s && s->GridPos == IVec2(0, 0)) home = s.Get();
    ASSERT_NE(home, nullptr);
    auto* loot = home->GetGameObject()->GetComponentInChildren<CollectionSpawner>(true);
    ASSERT_NE(loot, nullptr);
    GameObject* spare = Instantiate(PropsManager::Instance()->GetCarPart("wheel")->GetGameObject(),
                                    slot->GetTransform()->Position(), Math::Identity());
    loot->Adopt(spare);  // as the segment's spawner makes its loot
    CarPartBase* wheel = spare->GetComponent<CarPartBase>();
    wheel->AttachedID = "wheel_fl";
    wheel->Place(true);
    ASSERT_EQ(slot->ContainedData(), wheel);
    const Ref<CarPartBase> fitted = wheel;

    DriveEast(game, car, 1000, 60 * 90);
    game.Frames(120);
    ASSERT_TRUE(fitted) << "the fitted loot wheel went with its segment";
    EXPECT_EQ(slot->ContainedData(), fitted.Get());
    EXPECT_TRUE(car->Conditions()->HasCondition(CarCondition::WheelFrontLeft));
    // Back to the start: the home segment is made afresh.
    car->Body()->SetVelocity(Vec3(0));
    car->GetTransform()->SetPosition(Vec3(0, 1, car->GetTransform()->Position().z));
    game.Frames(180);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(slot->ContainedData(), fitted.Get());
    SaveNow();
  }
  GameRun game;
  ContinueIn(game);
  CarControllerV2* car = CarManager::Instance()->GetById("starter_car");
  ASSERT_NE(car, nullptr);
  CarPlacementV2* slot = SlotOf(car, "wheel_fl");
  ASSERT_NE(slot, nullptr);
  ASSERT_NE(slot->ContainedData(), nullptr) << "the spare is back on its slot";
  EXPECT_EQ(slot->ContainedData()->ID, "wheel");
  EXPECT_EQ(Fitted(car).size(), static_cast<size_t>(GameRun::kStarterCarParts));
  EXPECT_TRUE(car->Conditions()->HasCondition(CarCondition::WheelFrontLeft));
  // The starting car's own wheel, taken off, lies loose still: five wheels in all.
  int wheels = 0;
  for (CarPartBase* part : FindObjectsOfType<CarPartBase>()) wheels += part->ID == "wheel" ? 1 : 0;
  EXPECT_EQ(wheels, 5);
}

TEST(KeptBuild, APartDestroyedOnItsSlotFreesTheSlotAndTheCondition) {
  FreshDevice();
  GameRun game;
  game.Load(1);
  CarControllerV2* car = game.BuildStarterCar();
  ASSERT_NE(car, nullptr);
  for (const char* id : {"wheel_rr", "engine"}) {
    SCOPED_TRACE(id);
    CarPlacementV2* slot = SlotOf(car, id);
    ASSERT_TRUE(slot && slot->ContainedData());
    CarPartBase* part = slot->ContainedData();
    const CarCondition condition = part->Condition;
    ASSERT_TRUE(car->Conditions()->HasCondition(condition));
    const size_t before = car->Parts()->Parts().size();
    Destroy(part->GetGameObject());
    game.Frames(1);
    EXPECT_EQ(slot->ContainedData(), nullptr);
    EXPECT_TRUE(slot->Collider()->Enabled()) << "the slot takes a part again";
    EXPECT_FALSE(car->Conditions()->HasCondition(condition));
    EXPECT_EQ(car->Parts()->Parts().size(), before - 1);
    Fitted(car);  // no empty entry
  }
  // Another wheel fits where the destroyed one was.
  GameObject* spare = Instantiate(PropsManager::Instance()->GetCarPart("wheel")->GetGameObject(),
                                  SlotOf(car, "wheel_rr")->GetTransform()->Position(), Math::Identity());
  CarPartBase* wheel = spare->GetComponent<CarPartBase>();
  wheel->AttachedID = "wheel_rr";
  wheel->Place(true);
  EXPECT_TRUE(wheel->IsPlaced());
  EXPECT_TRUE(car->Conditions()->HasCondition(CarCondition::WheelBackRight));
}

TEST(KeptBuild, AFarCarIsParkedOnlyWithTheTemplatesOwnParts) {
  FreshDevice();
  GameRun game;
  game.Load(1);
  game.Frames(30);
  CarManager* registry = CarManager::Instance();
  CarControllerV2* car = GameRun::StarterCar();
  ASSERT_NE(car, nullptr);
  // Doors alone provide no condition; the car is still not its bare template.
  CarPartBase* door = FirstPart("door_left");
  ASSERT_NE(door, nullptr);
  door->AttachedID = "door_left";
  door->Place(false);
  ASSERT_TRUE(door->IsPlaced());
  const Ref<CarPartBase> kept = door;
  EXPECT_FALSE(registry->Park(car));
  game.Frames(2);
  ASSERT_TRUE(kept) << "parking destroyed an installed door";
  EXPECT_EQ(GameRun::StarterCar(), car);
  // Bare again, the car is its template and parks.
  door->Free();
  EXPECT_TRUE(registry->Park(car));
  EXPECT_EQ(registry->ParkedCars().count("starter_car"), 1u);
}

// Items off every saved segment, and below the road, in a saved session.
struct Strays {
  int offSegments = 0;
  int belowRoad = 0;
};
Strays CountStrays(const YG::MSession& s) {
  Strays out;
  auto onSaved = [&](const Vec3& p) {
    const IVec2 cell(static_cast<int>(std::lround(p.x / 50)), static_cast<int>(std::lround(p.z / 50)));
    return std::any_of(s.Segments.begin(), s.Segments.end(), [&](const YG::SegmentData& d) { return d.Position == cell; });
  };
  for (const YG::ItemData& item : s.Items) {
    const Vec3 p = item.ObjectData.Position;
    if (p.y < -1) ++out.belowRoad;
    if (!onSaved(p)) ++out.offSegments;
  }
  for (const YG::CarPartData& part : s.CarParts) {
    if (part.Placed) continue;
    if (part.ObjectData.Position.y < -1) ++out.belowRoad;
  }
  return out;
}

const YG::ItemData* Pistol(const YG::MSession& s) {
  for (const YG::ItemData& item : s.Items)
    if (item.UniqueID == "start_pistol") return &item;
  return nullptr;
}

TEST(KeptBuild, FourContinuesEachDrivingOnKeepTheCarTheRoadsideAndThePistol) {
  FreshDevice();
  std::vector<std::string> fitted;
  Vec3 pistol(0);
  Strays first;
  {
    GameRun game;
    game.Load(1);
    CarControllerV2* car = game.BuildStarterCar();
    ASSERT_NE(car, nullptr);
    fitted = Fitted(car);
    DriveEast(game, car, 800, 60 * 60);
    game.Frames(60 * 5);
    const YG::MSession saved = SaveNow();
    ASSERT_NE(Pistol(saved), nullptr);
    pistol = Pistol(saved)->ObjectData.Position;
    first = CountStrays(saved);
    EXPECT_EQ(first.belowRoad, 0);
  }
  for (int run = 1; run <= 4; ++run) {
    SCOPED_TRACE(testing::Message() << "continue " << run);
    GameRun game;
    ContinueIn(game);
    CarControllerV2* car = CarManager::Instance()->GetById("starter_car");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(Fitted(car), fitted) << "every fitted part still fitted";
    car->Conditions()->Fuel = 30;  // this run is about what is kept, not the tank
    const float from = car->GetTransform()->Position().x;
    DriveEast(game, car, 1, 600, /*stop=*/false);
    game.Frames(60 * 30);
    ASSERT_TRUE(game.Console().Execute("autodrive off"));
    EXPECT_GT(car->GetTransform()->Position().x, from + 300) << "driving on";
    const YG::MSession saved = SaveNow();
    const Strays now = CountStrays(saved);
    EXPECT_EQ(now.belowRoad, 0);
    EXPECT_LE(now.offSegments, first.offSegments) << "items off every saved segment pile up";
    ASSERT_NE(Pistol(saved), nullptr);
    EXPECT_LT(glm::distance(Pistol(saved)->ObjectData.Position, pistol), 0.1f) << "the pistol moved";
    EXPECT_EQ(Fitted(car), fitted);
  }
}

}  // namespace
}  // namespace E2E
