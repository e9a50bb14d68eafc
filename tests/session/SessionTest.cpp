// The session save through the real game scene: when autosaves come, what a
// capture holds, that Continue brings it back, and that a save which no longer
// matches the content restores what it can and reports the rest.

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/content/AssetDatabase.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Sky.h"
#include "game/input/PlayerInput.h"
#include "game/items/Item.h"
#include "game/platform/DunePluginAndroid.h"
#include "game/platform/PlatformIntegration.h"
#include "game/player/FPSController.h"
#include "game/session/BodySaver.h"
#include "game/session/SaveManager.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartsState.h"
#include "game/world/RObject.h"
#include "game/world/SegmentSpawner.h"
#include "tests/e2e/GameRun.h"

namespace SessionTests {

using namespace E2E;

// A new device: no save, no settings, nothing kept from an earlier run.
void FreshDevice() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Paths::DataFolder(), ec))
    std::filesystem::remove_all(entry.path(), ec);
  DunePluginAndroid::ForgetSaveData();
}

YG::SavesYG& LiveSave() { return PlatformIntegration::Current()->GetSaveData(); }

// The scene objects whose loot mark carries this unique id.
std::vector<RObject*> WithUniqueId(const std::string& id) {
  std::vector<RObject*> out;
  for (RObject* mark : FindObjectsOfType<RObject>())
    if (mark->UniqueID() == id) out.push_back(mark);
  return out;
}

struct GameScene : GameRun {
  explicit GameScene(bool fresh = true) {
    if (fresh) FreshDevice();
  }
  int Saves() const { return log.Count(LogLevel::Info, "Save"); }
  // Runs until the next autosave, at most `limit` frames.
  bool UntilSave(int limit) {
    const int before = Saves();
    for (int i = 0; i < limit && Saves() == before; ++i) Frames(1);
    return Saves() > before;
  }
};

TEST(Autosave, ComesEveryIntervalStandingStillEveryHalfIntervalMovingAndNeverPausedOrInTheMenu) {
  GameScene game;
  game.Load(1);
  SaveManager* manager = SaveManager::Instance();
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(manager->IsGame());
  const float interval = manager->SaveInterval();
  const int second = static_cast<int>(std::lround(1.0f / kDt));
  ASSERT_TRUE(game.UntilSave(static_cast<int>(interval + 1) * second)) << "the first autosave";
  EXPECT_TRUE(LiveSave().Session.HasSave);

  // Standing still: one save per interval.
  int before = game.Saves();
  game.Frames(static_cast<int>(3 * interval * second) + 3);
  EXPECT_EQ(game.Saves() - before, 3);

  // Walking: every half interval (the movement brings the timer forward).
  ASSERT_TRUE(game.UntilSave(static_cast<int>(interval + 1) * second));
  before = game.Saves();
  game.Key(KeyCode::W, true);
  game.Frames(static_cast<int>(2 * interval * second) + 30);
  game.Key(KeyCode::W, false);
  EXPECT_EQ(game.Saves() - before, 4);

  // Paused, the timer stands still.
  Time::SetTimeScale(0);
  before = game.Saves();
  game.Frames(static_cast<int>(2 * interval * second));
  EXPECT_EQ(game.Saves(), before);
  Time::SetTimeScale(1);

  // The menu never autosaves, whatever the timer holds.
  game.Load(0);
  EXPECT_FALSE(manager->IsGame());
  before = game.Saves();
  game.Frames(static_cast<int>(2 * interval * second));
  EXPECT_EQ(game.Saves(), before);
  EXPECT_EQ(SaveManager::Instance(), manager) << "one save manager for the whole run";
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

// The slots of a car that hold a part, sorted.
std::vector<std::string> FilledSlots(CarControllerV2* car) {
  std::vector<std::string> slots;
  for (const Ref<CarPartBase>& part : car->Parts()->Parts())
    if (part) slots.push_back(part->AttachedID);
  std::sort(slots.begin(), slots.end());
  return slots;
}

TEST(Continue, BringsBackTheSeatedPlayerTheCarsTheSegmentsAndTheHour) {
  YG::MSession captured;
  std::string carId;
  std::vector<std::string> slots;
  {
    GameScene game;
    game.Load(1);
    game.Frames(120);  // the road streams in
    CarControllerV2* car = GameRun::StarterCar();
    ASSERT_NE(car, nullptr);
    carId = car->UniqueId();
    // Built: four wheels that share one part ID among the rest.
    ASSERT_TRUE(game.Console().Execute("assemble"));
    game.Frames(2);
    slots = FilledSlots(car);
    ASSERT_GE(std::count_if(slots.begin(), slots.end(), [](const std::string& s) { return s.starts_with("wheel"); }),
              4);
    car->Conditions()->Fuel = 12.5f;
    ASSERT_TRUE(game.Console().Execute("seat"));
    game.Frames(30);
    ASSERT_NE(PlayerInput::Instance()->CurrentCar(), nullptr);
    FPSController::Instance()->SetFood(42);
    auto pistol = WithUniqueId("start_pistol");
    ASSERT_EQ(pistol.size(), 1u);
    pistol[0]->GetTransform()->SetPosition(Vec3(3, 0.2f, -9));
    Runtime::Get().Service<Sky>().SetHour(21.5f);
    SaveManager::Instance()->Save();
    captured = LiveSave().Session;
    DunePluginAndroid::WaitForSaves();
  }
  ASSERT_TRUE(captured.HasSave);
  ASSERT_FALSE(captured.Segments.empty());
  EXPECT_TRUE(captured.CharacterObject.IsInCar);
  EXPECT_EQ(captured.CharacterObject.VehicleId, carId);
  EXPECT_FLOAT_EQ(captured.TimeOfDay, 21.5f);

  DunePluginAndroid::ForgetSaveData();  // a new process reads the file
  GameScene game(false);
  game.Load(0);
  ASSERT_TRUE(LiveSave().Session.HasSave);
  SaveManager::Instance()->LoadCont();
  game.Frames(1);
  EXPECT_FALSE(SaveManager::Instance()->LoadContinue) << "cleared once the scene is restored";

  // Before streaming adds anything, the grid holds the saved segments at their cells.
  SegmentSpawner* spawner = SegmentSpawner::Instance();
  ASSERT_NE(spawner, nullptr);
  std::vector<IVec2> cells;
  for (const auto& s : spawner->Segments())
    if (s) cells.push_back(s->GridPos);
  for (const YG::SegmentData& saved : captured.Segments)
    EXPECT_NE(std::find(cells.begin(), cells.end(), saved.Position), cells.end()) << saved.ID;

  CarControllerV2* car = CarManager::Instance()->GetById(carId);
  ASSERT_NE(car, nullptr);
  EXPECT_FLOAT_EQ(car->Conditions()->Fuel, 12.5f);
  EXPECT_EQ(FilledSlots(car), slots) << "every part back on its own slot";
  EXPECT_FALSE(game.log.Contains("already holds"));
  EXPECT_EQ(PlayerInput::Instance()->CurrentCar(), car) << "seated again in the restored car";
  EXPECT_NEAR(FPSController::Instance()->Food(), 42.0f, 0.1f);  // less a frame of hunger
  auto pistol = WithUniqueId("start_pistol");
  ASSERT_EQ(pistol.size(), 1u) << "the scene's own pistol is moved, not copied";
  EXPECT_NEAR(glm::distance(pistol[0]->GetTransform()->Position(), Vec3(3, 0.2f, -9)), 0, 0.05f);
  EXPECT_FLOAT_EQ(Runtime::Get().Service<Sky>().Hour(), 21.5f) << "no transition to watch";
  EXPECT_TRUE(game.log.Contains("[Load] CharacterObject: Pos="));
  EXPECT_TRUE(game.log.Contains("[Load] After Player.SetData(), player position = "));

  // A capture right away holds the same session (poses within a settling step).
  const YG::MSession again = SaveManager::Instance()->Capture(LiveSave().Session);
  ASSERT_EQ(again.Cars.size(), captured.Cars.size());
  for (size_t i = 0; i < again.Cars.size(); ++i) {
    EXPECT_EQ(again.Cars[i].UniqueId, captured.Cars[i].UniqueId);
    EXPECT_EQ(again.Cars[i].PrefabId, captured.Cars[i].PrefabId);
    EXPECT_NEAR(glm::distance(again.Cars[i].Data.ObjectData.Position, captured.Cars[i].Data.ObjectData.Position), 0,
                0.05f);
  }
  EXPECT_EQ(again.CharacterObject.VehicleId, carId);
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

TEST(Continue, ASaveThatNoLongerMatchesTheContentRestoresWhatItCanAndSaysWhy) {
  FreshDevice();
  {
    GameScene game;
    game.Load(0);
    YG::SavesYG& save = LiveSave();
    save.Session.HasSave = true;
    YG::CarSaveData tank;
    tank.UniqueId = "tank_1";
    tank.PrefabId = "tank";  // no such template
    tank.Data.ObjectData.Position = {5, 1, 20};
    save.Session.Cars = {tank, tank};  // and listed twice
    save.Session.CharacterObject.ObjectData.Position = {3, 1.2f, 18};
    save.Session.CharacterObject.IsInCar = true;
    save.Session.CharacterObject.VehicleId = "tank_1";
    save.Session.CharacterObject.Health = 80;
    save.Session.CharacterObject.Food = 60;
    save.Session.Items.push_back({"no_such_item", {{1, 1, 1}, {0, 0, 0, 1}}, false, ""});
    save.Session.Items.push_back({"", {{1, 1, 1}, {0, 0, 0, 1}}, true, "gone_object"});
    save.Session.Segments.push_back({"no_such_segment", {7, 0}});
    SaveManager::Instance()->LoadCont();
    game.Frames(2);
    EXPECT_EQ(game.log.Count(LogLevel::Error, "[Load] Car template tank is not registered; car tank_1 is not restored"),
              2);
    FPSController* player = FPSController::Instance();
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->IsInCar) << "the car he sat in is gone: he stays on foot";
    EXPECT_NEAR(glm::distance(player->GetTransform()->Position(), Vec3(3, 1.2f, 18)), 0, 0.1f);
    EXPECT_FLOAT_EQ(player->Health(), 80);
    EXPECT_NE(CarManager::Instance()->GetById("starter_car"), nullptr) << "the scene's own car is still there";
  }
  {
    // A save without a session plays as a new game.
    FreshDevice();
    GameScene game;
    game.Load(0);
    SaveManager::Instance()->LoadCont();
    game.Frames(2);
    EXPECT_EQ(game.log.Count(LogLevel::Info, "Saves empty"), 1);
    EXPECT_FALSE(SegmentSpawner::Instance()->Segments().empty()) << "streaming starts anyway";
  }
}

// Health reaching the death line and a save in the same frame, in either
// order: no saved session holds a player who is dead or about to be.
TEST(Autosave, NeverCapturesAPlayerAtTheDeathLine) {
  for (const bool deathRuleFirst : {false, true}) {
    SCOPED_TRACE(deathRuleFirst ? "death rule first" : "save first");
    GameScene game;
    game.Load(1);
    game.Frames(30);
    SaveManager::Instance()->Save();
    const float alive = LiveSave().Session.CharacterObject.Health;
    ASSERT_GT(alive, FPSController::kDeathHealth);
    FPSController::Instance()->SetHealth(0.05f);
    if (deathRuleFirst) game.Frames(1);
    SaveManager::Instance()->Save();
    EXPECT_FLOAT_EQ(LiveSave().Session.CharacterObject.Health, alive) << "a dying session was saved";
    EXPECT_FALSE(SaveManager::SaveOnQuit());
    DunePluginAndroid::WaitForSaves();
  }
}

TEST(FallGuard, LiftsABodyFromBelowTenMetresOnceASecondAndMarksItOnce) {
  GameScene game;
  game.Load(1);  // the menu stands paused
  auto body = [](const char* name, float y) {
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetPosition(Vec3(2, y, 3));
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    return rb;
  };
  Rigidbody* atFloor = body("at floor", -10.0f);
  Rigidbody* below = body("below", -10.01f);
  below->SetVelocity(Vec3(0, -1, 0));
  GameObject::Create("Zone")->AddComponent<SaveFallZone>();
  GameObject::Create("Zone again")->AddComponent<SaveFallZone>();
  EXPECT_EQ(below->GetGameObject()->Name(), "below_saved") << "marked once, though two zones came";
  EXPECT_EQ(below->GetGameObject()->GetComponents<BodySaver>().size(), 1u);

  game.Frames(static_cast<int>(1.2f / kDt));
  EXPECT_FLOAT_EQ(atFloor->GetTransform()->Position().y, -10.0f) << "exactly -10 is not fallen";
  const Vec3 lifted = below->GetTransform()->Position();
  EXPECT_FLOAT_EQ(lifted.y, BodySaver::kLiftHeight);
  EXPECT_FLOAT_EQ(lifted.x, 2);
  EXPECT_FLOAT_EQ(lifted.z, 3);
  EXPECT_EQ(below->Velocity(), Vec3(0)) << "at rest after the rescue";
}

TEST(SaveConsole, SsaveWritesTextTheNextStartReadsAndGsaveGivesItBack) {
  GameScene game;
  game.Load(0);
  const std::string text = R"({"Sensitivity":2.5,"Session":{"HasSave":false}})";
  ASSERT_TRUE(game.Console().Execute("ssave " + text));
  EXPECT_FLOAT_EQ(LiveSave().Sensitivity, 1.0f) << "the running game keeps its live data";
  ASSERT_TRUE(game.Console().Execute("gsave"));
  EXPECT_TRUE(game.log.Contains(text)) << "headless there is no clipboard: the text goes to the log";

  DunePluginAndroid::ForgetSaveData();
  EXPECT_FLOAT_EQ(LiveSave().Sensitivity, 2.5f) << "read at the next start";
}

}  // namespace SessionTests

namespace SessionTests {

// A continued session makes cars from the template named by the saved id: each
// car template's id must be its template's object name.
TEST(SessionContent, EveryCarTemplateIsFoundUnderItsOwnId) {
  GameScene game;
  game.Load(1);
  for (const char* path : {"templates/car.json", "templates/motorcycle.json"}) {
    GameObject* carTemplate = AssetDatabase::Get().LoadTemplate(path);
    ASSERT_NE(carTemplate, nullptr) << path;
    auto* car = carTemplate->GetComponentInChildren<CarControllerV2>(true);
    ASSERT_NE(car, nullptr) << path;
    EXPECT_EQ(car->TemplateId, carTemplate->Name()) << path;
    EXPECT_NE(CarManager::Instance()->GetTemplateById(car->TemplateId), nullptr) << path;
  }
}

}  // namespace SessionTests

namespace SessionTests {

// The capture reads the list the items and parts keep of themselves: what it
// holds must still be what a walk of the active objects would find, in the
// same order, through items hidden, shown again, renamed and destroyed.
TEST(Capture, HoldsTheItemsAndPartsOfActiveObjectsInSceneOrderThroughTheirLife) {
  GameScene game;
  game.Load(1);
  game.Frames(2);
  GameObject* food = AssetDatabase::Get().LoadTemplate("templates/items/canned_food.json");
  ASSERT_NE(food, nullptr);
  std::vector<GameObject*> items;
  for (int i = 0; i < 4; ++i)
    items.push_back(Instantiate(food, Vec3(500.0f + static_cast<float>(i), 0.3f, 0), Quat(1, 0, 0, 0)));
  std::vector<CarPartBase*> parts;
  for (int i = 0; i < 3; ++i) {
    GameObject* go = GameObject::Create("part");
    go->GetTransform()->SetPosition(Vec3(600.0f + static_cast<float>(i), 0.5f, 0));
    parts.push_back(go->AddComponent<CarPartBase>());
    parts.back()->ID = "test_part_" + std::to_string(i);
  }
  // The records of the test's own items ("x:ID") and parts, in saved order.
  auto captured = [] {
    const YG::MSession s = SaveManager::Instance()->Capture(LiveSave().Session);
    std::vector<std::string> out;
    for (const YG::ItemData& item : s.Items)
      if (item.ObjectData.Position.x >= 499.0f && item.ObjectData.Position.x < 510.0f)
        out.push_back(std::to_string(static_cast<int>(std::lround(item.ObjectData.Position.x))) + ":" + item.ID);
    for (const YG::CarPartData& part : s.CarParts)
      if (part.ID.starts_with("test_part_")) out.push_back(part.ID);
    return out;
  };
  using List = std::vector<std::string>;
  EXPECT_EQ(captured(), (List{"500:cannedFood", "501:cannedFood", "502:cannedFood", "503:cannedFood",
                              "test_part_0", "test_part_1", "test_part_2"}));

  items[1]->SetActive(false);
  parts[1]->GetGameObject()->SetActive(false);
  items[2]->GetComponent<Item>()->SetEnabled(false);  // a disabled item on an active object is still saved
  EXPECT_EQ(captured(), (List{"500:cannedFood", "502:cannedFood", "503:cannedFood", "test_part_0", "test_part_2"}));

  items[1]->SetActive(true);  // back in its own place, not at the end
  parts[1]->GetGameObject()->SetActive(true);
  items[3]->SetName("water_bottle(Clone)_saved");  // the saved name follows a rename
  Destroy(items[0]);
  Destroy(parts[0]->GetGameObject());
  EXPECT_EQ(captured(), (List{"501:cannedFood", "502:cannedFood", "503:water_bottle", "test_part_1", "test_part_2"}));
}

}  // namespace SessionTests
