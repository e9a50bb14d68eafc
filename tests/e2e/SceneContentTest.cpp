// Both scenes of the build list load from their files without a content error,
// the managers every scene relies on answer once each whatever the order of
// loads, and the game scene is put together so that the starting car and a
// motorcycle drive.

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "engine/physics/Rigidbody.h"
#include "engine/platform/analytics/AnalyticsSdk.h"
#include "engine/render/Camera.h"
#include "game/core/DontDestroy.h"
#include "game/input/DesktopInput.h"
#include "game/input/InputDetect.h"
#include "game/input/InputManager.h"
#include "game/input/PlayerInput.h"
#include "game/items/FuelContainer.h"
#include "game/localization/LocalizationManager.h"
#include "game/platform/AnalyticsIntegration.h"
#include "game/platform/DunePluginAndroid.h"
#include "game/platform/PlatformIntegration.h"
#include "game/player/FPSController.h"
#include "game/session/SaveManager.h"
#include "game/vehicle/CarInteractable.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartPlacement.h"
#include "game/vehicle/CarPartsState.h"
#include "game/vehicle/CarStartInteraction.h"
#include "game/world/SegmentSpawner.h"
#include "tests/e2e/GameRun.h"

namespace E2E {
namespace {

TEST(SceneContent, MenuAndGameSceneLoadCleanAndTheGameSceneIsComplete) {
  GameRun game;
  ASSERT_TRUE(game.started);
  ASSERT_TRUE(game.runtime.Scenes().HasScene(0));
  ASSERT_TRUE(game.runtime.Scenes().HasScene(1));

  game.Load(0);
  game.Frames(10);
  EXPECT_EQ(game.runtime.Scenes().ActiveScene()->Name(), "MainMenu");
  EXPECT_NE(Camera::Main(), nullptr);

  game.Load(1);
  game.Frames(10);  // streaming fills the row, one cell per frame
  EXPECT_EQ(game.runtime.Scenes().ActiveScene()->Name(), "Game");
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();

  SegmentSpawner* spawner = SegmentSpawner::Instance();
  ASSERT_NE(spawner, nullptr);
  EXPECT_TRUE(spawner->Loaded());
  EXPECT_EQ(spawner->Segments().size(), 5u);
  ASSERT_NE(FPSController::Instance(), nullptr);
  EXPECT_NE(FPSController::Instance()->Camera(), nullptr);
  EXPECT_EQ(Camera::Main(), FPSController::Instance()->Camera());

  // The starting car stands stripped, a splash of fuel in its tank; for each of
  // its slots a loose part of that name lies a few metres away, and two full
  // canisters beside it.
  CarControllerV2* car = GameRun::StarterCar();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->TemplateId, "Car");
  EXPECT_EQ(car->WheelCountPlaced(), 0);
  EXPECT_TRUE(car->AllWheels().empty());
  EXPECT_FALSE(car->Conditions()->HasCondition(CarCondition::Engine));
  EXPECT_TRUE(car->Parts() && car->Parts()->Parts().empty());
  EXPECT_GT(car->Conditions()->Fuel, 1.0f);
  EXPECT_LT(car->Conditions()->Fuel, 10.0f);
  const Vec3 carAt = car->GetTransform()->Position();
  std::set<const CarPartBase*> claimed;
  std::map<std::string, int> slots;
  for (CarPlacementV2* slot : car->GetGameObject()->GetComponentsInChildren<CarPlacementV2>()) {
    ++slots[slot->GetGameObject()->Name()];
    EXPECT_FALSE(slot->IsPlaced()) << slot->ID;
    EXPECT_EQ(slot->GetGameObject()->Layer(), Layers::kIgnoreRaycast) << slot->ID << ": the aiming ray looks through";
    const CarPartBase* found = nullptr;
    for (const CarPartBase* part : FindObjectsOfType<CarPartBase>())
      if (!claimed.count(part) && !part->IsPlaced() && part->HasBody() && part->Matches(*slot) &&
          glm::distance(part->GetTransform()->Position(), carAt) < 12.0f)
        found = part;
    ASSERT_NE(found, nullptr) << "no loose part for " << slot->ID;
    claimed.insert(found);
    EXPECT_GT(glm::distance(found->GetTransform()->Position(), carAt), 3.0f) << slot->ID << ": lies a few metres off";
  }
  EXPECT_EQ(slots, (std::map<std::string, int>{{"wheel", 4},
                                               {"doorLeft", 1},
                                               {"doorRight", 1},
                                               {"doorRearLeft", 1},
                                               {"doorRearRight", 1},
                                               {"engine", 1},
                                               {"headlightLeft", 1},
                                               {"headlightRight", 1}}));
  int canisters = 0;
  for (const FuelContainer* canister : FindObjectsOfType<FuelContainer>())
    if (glm::distance(canister->GetTransform()->Position(), carAt) < 12.0f) {
      ++canisters;
      EXPECT_FLOAT_EQ(canister->Fuel, 9.0f);
    }
  EXPECT_EQ(canisters, 2);
  // Segment ids are saved and looked up on restore: unique across defaults and groups, and every template can be
  // picked.
  std::set<std::string> ids;
  auto checkTemplate = [&](Segment* t) {
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->ID.empty());
    EXPECT_TRUE(ids.insert(t->ID).second) << t->ID << " twice";
    EXPECT_GT(t->SpawnChance, 0) << t->ID;
  };
  for (auto& t : spawner->_segments) checkTemplate(t.Get());
  for (auto& g : spawner->_segmentGroups) {
    EXPECT_GT(g.SpawnChance, 0) << g.Name;
    for (auto& t : g.Segments) checkTemplate(t.Get());
  }
  EXPECT_GE(spawner->_segments.size(), 3u);
  EXPECT_EQ(spawner->_segmentGroups.size(), 2u);
  // Both car templates are registered for restores.
  EXPECT_NE(CarManager::Instance()->GetTemplateById("Car"), nullptr);
  EXPECT_NE(CarManager::Instance()->GetTemplateById("Motorcycle"), nullptr);
}

// How many of T live in the loaded scenes, inactive ones included.
template <class T>
size_t Live() {
  return FindObjectsOfType<T>({.includeInactive = true}).size();
}

// T::Instance() is the one T of the loaded scenes, and it lives in that scene.
template <class T>
void ExpectOneIn(Scene* scene) {
  const std::string name = T::StaticType().Name();
  auto all = FindObjectsOfType<T>({.includeInactive = true});
  ASSERT_EQ(all.size(), 1u) << name;
  EXPECT_EQ(T::Instance(), all.front()) << name;
  EXPECT_EQ(all.front()->GetGameObject()->GetScene(), scene) << name;
}

// Each kept root and what it carries (its Transform aside): one kept manager each.
std::map<std::string, std::vector<std::string>> KeptRoots(Scene* kept) {
  std::map<std::string, std::vector<std::string>> out;
  for (GameObject* root : kept->RootObjects()) {
    auto& types = out[root->Name()];
    for (auto& c : root->Components())
      if (c->GetType().Name() != "Transform") types.push_back(c->GetType().Name());
    if (root->GetTransform()->ChildCount() > 0) types.push_back("children");
  }
  return out;
}

std::vector<std::string> RecordedEvents() {
  std::vector<std::string> out;
  std::istringstream in(ReadFile(Analytics::AnalyticsSdk::EventsFile()).value_or(""));
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.contains("event")) out.push_back(j["event"].get<std::string>());
  }
  return out;
}

struct LoadOrder {
  const char* name;
  std::vector<int> scenes;
};
void PrintTo(const LoadOrder& order, std::ostream* os) { *os << order.name; }

class SceneManagers : public ::testing::TestWithParam<LoadOrder> {
 protected:
  // A first launch on a new device: no settings, no events, SDK untouched.
  void SetUp() override {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Paths::DataFolder(), ec))
      std::filesystem::remove_all(entry.path(), ec);
    Settings::Reload();
    Analytics::AnalyticsSdk::Get().Reset();
    DunePluginAndroid::ForgetSaveData();
  }
};

TEST_P(SceneManagers, EachSceneAnswersEveryManagerOnceAndTheFirstLaunchIsSentOnce) {
  GameRun game;
  ASSERT_TRUE(game.started);
  const std::map<std::string, std::vector<std::string>> keptRoots = {
      {"Analytics", {"DontDestroy", "AnalyticsIntegration"}},
      {"CarManager", {"CarManager"}},
      {"LocalizationManager", {"LocalizationManager"}},
      {"SaveManager", {"SaveManager"}},
  };
  for (int index : GetParam().scenes) {
    SCOPED_TRACE(fmt::format("scene {}", index));
    game.Load(index);
    game.Frames(5);
    Scene* active = game.runtime.Scenes().ActiveScene();
    Scene* kept = game.runtime.Scenes().KeptScene();
    ASSERT_EQ(active->BuildIndex(), index);

    // Kept across loads: each manager on its own root, nothing else kept with it.
    EXPECT_EQ(KeptRoots(kept), keptRoots);
    ExpectOneIn<AnalyticsIntegration>(kept);
    ExpectOneIn<LocalizationManager>(kept);
    ExpectOneIn<DontDestroy>(kept);
    ExpectOneIn<SaveManager>(kept);
    EXPECT_EQ(SaveManager::Instance()->IsGame(), index == SaveManager::kGameScene);
    ASSERT_NE(CarManager::Instance(), nullptr);
    EXPECT_EQ(Live<CarManager>(), 1u);
    // Whichever scene made the registry, it knows every car template.
    EXPECT_NE(CarManager::Instance()->GetTemplateById("Car"), nullptr);
    EXPECT_NE(CarManager::Instance()->GetTemplateById("Motorcycle"), nullptr);
    for (CarControllerV2* car : CarManager::Instance()->Controllers())
      EXPECT_EQ(car->GetGameObject()->GetScene(), active) << car->UniqueId();

    // Per scene: the platform layer, and in the game the input and the player.
    ExpectOneIn<PlatformIntegration>(active);
    EXPECT_NE(PlatformIntegration::Current(), nullptr);
    LocalizationManager* words = LocalizationManager::Instance();
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->CurrentLanguage(), Language::English);
    EXPECT_FALSE(words->Translate("fuel").empty());
    if (index == 1) {
      ExpectOneIn<InputManager>(active);
      ExpectOneIn<PlayerInput>(active);
      ExpectOneIn<FPSController>(active);
      ExpectOneIn<SegmentSpawner>(active);
      EXPECT_EQ(Live<InputDetect>(), 1u);
      EXPECT_EQ(Live<DesktopInput>(), 1u);
      ASSERT_TRUE(InputManager::Instance() && PlayerInput::Instance());
      EXPECT_NE(InputManager::Instance()->InputHandler(), nullptr);
      EXPECT_EQ(PlayerInput::Instance()->Player(), FPSController::Instance());
    } else {
      EXPECT_EQ(Live<InputManager>() + Live<PlayerInput>() + Live<FPSController>() + Live<SegmentSpawner>(), 0u);
    }
  }
  EXPECT_EQ(RecordedEvents(), std::vector<std::string>{AnalyticsIntegration::kFirstLaunchEvent});
  EXPECT_EQ(Settings::GetInt(AnalyticsIntegration::kFirstSessionKey), 1);
  EXPECT_EQ(Analytics::AnalyticsSdk::Get().InitializeCount(), 1) << "the analytics back end is set up once a run";
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

INSTANTIATE_TEST_SUITE_P(Orders, SceneManagers,
                         ::testing::Values(LoadOrder{"Menu", {0}}, LoadOrder{"Game", {1}},
                                           LoadOrder{"MenuGameMenu", {0, 1, 0}}, LoadOrder{"GameMenuGame", {1, 0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SceneContent, TheStrippedCarRestsOnItsDrumsAndBuiltItSettlesOnTheRoadAndDrives) {
  GameRun game;
  game.Load(1);
  game.Frames(90);
  CarControllerV2* car = GameRun::StarterCar();
  ASSERT_NE(car, nullptr);
  Rigidbody* body = car->Body();
  ASSERT_NE(body, nullptr);
  // Without wheels: resting level on its brake drums above the road, not sinking, not trembling.
  const Vec3 stripped = car->GetTransform()->Position();
  game.Frames(60);
  EXPECT_LT(glm::distance(car->GetTransform()->Position(), stripped), 1e-3f);
  EXPECT_LT(glm::length(body->Velocity()), 0.01f);
  EXPECT_GT(glm::dot(car->GetTransform()->Up(), Vec3(0, 1, 0)), 0.999f);
  EXPECT_GT(stripped.y, 0.5f);

  ASSERT_EQ(game.BuildStarterCar(), car);
  EXPECT_GT(car->GetTransform()->Position().y, stripped.y) << "up on its wheels";
  // Parked: resting on its wheels, upright, not rolling away.
  EXPECT_LT(glm::length(body->Velocity()), 0.1f);
  EXPECT_GT(glm::dot(car->GetTransform()->Up(), Vec3(0, 1, 0)), 0.99f);
  for (auto& wheel : car->AllWheels()) EXPECT_TRUE(wheel->IsGrounded());
  const Vec3 start = car->GetTransform()->Position();

  ASSERT_TRUE(game.Console().Execute("seat"));
  ASSERT_NE(PlayerInput::Instance()->CurrentSeat(), nullptr);
  EXPECT_EQ(PlayerInput::Instance()->CurrentSeat()->Car(), car);
  ASSERT_TRUE(game.Console().Execute("ignition"));
  EXPECT_TRUE(car->Conditions()->IsStarted());

  game.Key(KeyCode::W, true);
  game.Frames(180);
  game.Key(KeyCode::W, false);
  const Vec3 end = car->GetTransform()->Position();
  EXPECT_GT(end.x - start.x, 15.0f);  // off down the road (+X) ...
  EXPECT_NEAR(end.z, start.z, 1.0f);  // ... in its lane
  EXPECT_GT(car->GetSpeedKmH(), 40.0f);
  EXPECT_GT(glm::dot(car->GetTransform()->Up(), Vec3(0, 1, 0)), 0.98f);
  EXPECT_EQ(game.log.CountLevel(LogLevel::Error), 0) << game.Problems();
}

TEST(SceneContent, AMotorcycleFromItsTemplateStandsAndRides) {
  GameRun game;
  game.Load(1);
  game.Frames(10);
  GameObject* templ = CarManager::Instance()->GetTemplateById("Motorcycle");
  ASSERT_NE(templ, nullptr);
  // On the far lane, clear of the parked car.
  GameObject* go = Instantiate(templ, Vec3(-10, 0.7f, 2.0f), Math::Euler(0, 90, 0));
  auto* bike = go->GetComponent<CarControllerV2>();
  ASSERT_NE(bike, nullptr);
  EXPECT_EQ(bike->WheelCountPlaced(), 4);  // twin colliders per axle make both sides complete
  game.Frames(90);
  EXPECT_GT(glm::dot(bike->GetTransform()->Up(), Vec3(0, 1, 0)), 0.97f);
  EXPECT_LT(glm::length(bike->Body()->Velocity()), 0.1f);

  auto* seat = go->GetComponentInChildren<CarInteractable>();
  ASSERT_NE(seat, nullptr);
  seat->OnClick();
  ASSERT_EQ(PlayerInput::Instance()->CurrentSeat(), seat);
  auto* key = go->GetComponentInChildren<CarStartInteraction>();
  ASSERT_NE(key, nullptr);
  key->OnClick();
  ASSERT_TRUE(bike->Conditions()->IsStarted());
  const Vec3 start = bike->GetTransform()->Position();
  game.Key(KeyCode::W, true);
  game.Frames(180);
  const Vec3 end = bike->GetTransform()->Position();
  EXPECT_GT(end.x - start.x, 8.0f);
  EXPECT_NEAR(end.z, start.z, 1.0f);
  EXPECT_GT(glm::dot(bike->GetTransform()->Up(), Vec3(0, 1, 0)), 0.95f);
}

}  // namespace
}  // namespace E2E
