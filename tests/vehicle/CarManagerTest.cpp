// The car registry: one per application, cars listed while they live, lookups by id.

#include <regex>

#include "tests/vehicle/VehicleFixture.h"

namespace VehicleTests {
namespace {

class CarManagerTest : public ::testing::Test {
 protected:
  TestSupport::World w;
  LogCapture log;
};

// Keeps the order of the registry's list, so the comparisons below check the order as well as the
// contents.
std::vector<std::string> Ids(CarManager* m) {
  std::vector<std::string> ids;
  for (CarControllerV2* c : m->Controllers()) ids.push_back(c->UniqueId());
  return ids;
}

// The registry outlives the scene it came with, while the cars go with theirs. The load counter
// gives each load its own ids, so an entry left over from the first load would show up as
// scene_car_1.
TEST_F(CarManagerTest, ReloadingTheGameSceneKeepsOneRegistryListingOnlyTheNewCars) {
  int load = 0;
  w.runtime.Scenes().Register(1, "Game", [&](Scene&) {
    ++load;
    MakeRegistry();
    MakeCar({.id = "scene_car_" + std::to_string(load)});
    MakeCar({.id = "bike_0_" + std::to_string(load)});
  });
  ASSERT_TRUE(w.runtime.Scenes().LoadScene(1));
  CarManager* first = CarManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Ids(first), (std::vector<std::string>{"scene_car_1", "bike_0_1"}));

  ASSERT_TRUE(w.runtime.Scenes().LoadScene(1));
  w.Frames(1);  // the copy that came with the scene removes itself at the end of the frame
  EXPECT_EQ(CarManager::Instance(), first);
  EXPECT_EQ(FindObjectsOfType<CarManager>().size(), 1u);
  EXPECT_EQ(Ids(first), (std::vector<std::string>{"scene_car_2", "bike_0_2"}));
}

// Registering again has no effect, and a destroyed car takes itself off the list at once:
// DestroyImmediate does not wait for the end of the frame.
TEST_F(CarManagerTest, RegisteringTwiceListsOnceAndDestroyedCarsLeave) {
  CarManager* m = MakeRegistry();
  Car a = MakeCar({.id = "a"});
  m->Register(a.controller);  // already registered at creation
  m->Register(a.controller);
  EXPECT_EQ(Ids(m), (std::vector<std::string>{"a"}));

  Car b = MakeCar({.id = "b"});
  DestroyImmediate(a.root);
  EXPECT_EQ(Ids(m), (std::vector<std::string>{"b"}));
  m->Unregister(b.controller);
  m->Unregister(b.controller);  // absent: nothing
  EXPECT_TRUE(m->Controllers().empty());
}

// Both cars carry the same id, and the one created first wins. The log is cleared so that only the
// two lookups are counted.
TEST_F(CarManagerTest, GetByIdLogsAndReturnsTheFirstOfEqualIds) {
  MakeRegistry();
  Car first = MakeCar({.id = "same"});
  MakeCar({.id = "same"});
  log.Clear();
  EXPECT_EQ(CarManager::Instance()->GetById("same"), first.controller);
  EXPECT_EQ(CarManager::Instance()->GetById("SAME"), nullptr);  // ordinal comparison
  EXPECT_EQ(log.Count(LogLevel::Info, "[CarManager] GetById: found same"), 1);
  EXPECT_EQ(log.Count(LogLevel::Info, "[CarManager] GetById: NOT found SAME"), 1);
}

// The bike is created with a generated id that is replaced afterwards, so GetById has to compare
// current ids; a map keyed at registration would miss it. It has no parent, so destroying the
// segment takes only the other car.
TEST_F(CarManagerTest, AMotorcycleOutsideItsSegmentIsFoundAfterTheSegmentIsGone) {
  MakeRegistry();
  GameObject* segment = GameObject::Create("Segment");
  MakeCar({.id = "segment_car", .parent = segment->GetTransform()});
  Car bike = MakeCar();
  bike.controller->OverwriteUniqueId("bike_3_4");  // as the streamer does right after creating it
  Destroy(segment);
  w.Frames(1);
  EXPECT_EQ(CarManager::Instance()->GetById("bike_3_4"), bike.controller);
  EXPECT_EQ(CarManager::Instance()->GetById("segment_car"), nullptr);
}

// A new registry does not search for cars that already exist, so it must be there before the first
// car that should be listed.
TEST_F(CarManagerTest, CarsCreatedWithoutARegistryStayUnregistered) {
  Car early = MakeCar({.id = "early"});
  CarManager* m = MakeRegistry();
  EXPECT_TRUE(m->Controllers().empty());
  DestroyImmediate(m->GetGameObject());
  EXPECT_EQ(CarManager::Instance(), nullptr);
  DestroyImmediate(early.root);  // unregistering without a registry is fine
}

TEST_F(CarManagerTest, TemplatesByIdWithMissingAndDuplicateIds) {
  GameObject* sedan = GameObject::Create("Sedan");
  GameObject* other = GameObject::Create("Other");
  GameObject* bike = GameObject::Create("Bike");
  GameObject* go = GameObject::Create("CarManager");
  // Kept inactive while the list is filled, because the templates are checked on activation;
  // filled later, the duplicate would not be there to report.
  go->SetActive(false);
  auto* m = go->AddComponent<CarManager>();
  // Reflected as content would set it.
  auto* field = CarManager::StaticType().FindField("_templates");
  ASSERT_NE(field, nullptr);
  auto& templates = *static_cast<std::vector<TemplateEntry>*>(field->Address(m));
  // The id sedan appears twice: one error is logged, and the first entry keeps the id.
  templates = {{"sedan", sedan}, {"bike", bike}, {"sedan", other}};
  go->SetActive(true);

  // A duplicate id is reported, and the registry still serves.
  EXPECT_EQ(CarManager::Instance(), m);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(m->GetTemplateById("sedan"), sedan);
  EXPECT_EQ(m->GetTemplateById("bike"), bike);
  log.Clear();
  EXPECT_EQ(m->GetTemplateById("truck"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "[CarManager] Template with id «truck» not found"), 1);
}

TEST_F(CarManagerTest, UniqueIdsAreGuidsKeptByCopiesUnlessRegenerated) {
  MakeRegistry();
  const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  Car a = MakeCar();
  Car b = MakeCar();
  EXPECT_TRUE(std::regex_match(a.controller->UniqueId(), guid)) << a.controller->UniqueId();
  EXPECT_NE(a.controller->UniqueId(), b.controller->UniqueId());

  GameObject* copy = Instantiate(a.root);
  EXPECT_EQ(copy->GetComponent<CarControllerV2>()->UniqueId(), a.controller->UniqueId());

  // The flag is copied along with the car, so the new copy makes its own id while the source keeps
  // its old one. The registry then lists a, b and both copies, two of them under equal ids.
  a.controller->SetGenerateUniqueId(true);
  GameObject* fresh = Instantiate(a.root);
  const std::string id = fresh->GetComponent<CarControllerV2>()->UniqueId();
  EXPECT_NE(id, a.controller->UniqueId());
  EXPECT_TRUE(std::regex_match(id, guid)) << id;
  EXPECT_EQ(CarManager::Instance()->Controllers().size(), 4u);
}

}  // namespace
}  // namespace VehicleTests
