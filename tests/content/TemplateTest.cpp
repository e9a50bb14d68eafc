// Templates: written and read back, nested instances with overrides, variants
// and plain assets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/content/ContentTestTypes.h"

namespace ContentTest {
namespace {

namespace fs = std::filesystem;

// Shared setup for tests that move object trees between memory and JSON. Each test gets its own
// runtime and log capture, because the framework builds a new fixture object per test. The tests
// build or load templates through the asset database, compare pointers to show where references
// land, and finish by comparing the captured error lines, so an unexpected load or write error
// fails them too.
class ContentTemplates : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestTypes(); }
  Runtime runtime;
  LogCapture log;
};

TEST_F(ContentTemplates, RoundTripKeepsFieldsAndRemapsInnerReferencesOnCopy) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  const fs::path dir = fs::temp_directory_path() / ("rw-content-" + std::to_string(::getpid()));
  fs::create_directories(dir / "templates");
  // The spare wheel has to exist under the temporary root, because that root also receives the
  // saved car and the car's file refers to the wheel by its path relative to the root. Overwriting
  // lets the copy succeed when the file is already there.
  fs::copy_file(fs::path(RW_CONTENT_FIXTURES) / "templates/wheel.json", dir / "templates/wheel.json",
                fs::copy_options::overwrite_existing);
  ScopedAssetRoot root(dir.string());
  AssetDatabase& db = AssetDatabase::Get();
  GameObject* spare = db.LoadTemplate("templates/wheel.json");
  ASSERT_NE(spare, nullptr);

  // Built by hand in the template scene.
  Scene* templates = runtime.Scenes().TemplateScene();
  GameObject* car = GameObject::Create("Car", templates);
  car->SetTag("Vehicle");
  car->SetLayer(3);
  GameObject* body = GameObject::Create("Body", templates);
  body->GetTransform()->SetParent(car->GetTransform(), false);
  body->GetTransform()->SetLocalPosition({0, 0.5f, 0});
  body->GetTransform()->SetLocalEulerAngles({0, 90, 0});
  GameObject* fl = GameObject::Create("Wheel FL", templates);
  fl->GetTransform()->SetParent(body->GetTransform(), false);
  // Inactive here and disabled below are separate states, one on the object and one on the
  // component. Both differ from what a new object has, so a reader that skipped either would be
  // caught.
  fl->SetActive(false);
  auto* wheel = fl->AddComponent<Wheel>();
  wheel->radius = 0.4f;
  wheel->friction.asymptote = 0.75f;
  wheel->SetEnabled(false);
  auto* c = car->AddComponent<Car>();
  c->seats = 4;
  c->mass = 1500.5;
  // The quotes inside the label must be escaped in the JSON text and come back unchanged.
  c->label = "Rover \"1\"";
  c->gear = Gear::Drive;
  c->centerOfMass = {0, -0.2f, 0.1f};
  c->tilt = Math::Euler(10, 20, 30);
  c->paint = {0.2f, 0.4f, 0.6f, 1};
  c->flags = {true, false, true};
  c->curves = {{2, 1}, {3, 0.25f}};
  // Four kinds of reference follow: a component two levels down, a child's transform, the
  // component itself, and a template that has its own file. The first three must follow the tree
  // when it is copied; the last must not.
  c->wheels = {Ref<Wheel>(wheel)};
  c->body = body->GetTransform();
  c->self = c;
  c->spare = spare;

  const nlohmann::json written = db.WriteTemplate(car);
  // An inner reference is written as the object names from the root down, joined by slashes, then
  // a colon and the component type. The wheel under Body under Car gives "Car/Body/Wheel
  // FL:Wheel".
  EXPECT_EQ(written["components"][0]["wheels"], nlohmann::json::array({"Car/Body/Wheel FL:Wheel"}));
  EXPECT_EQ(written["components"][0]["body"], "Car/Body:Transform");
  // The spare was loaded from a file, so it is written as that file's path, not as a path through
  // objects.
  EXPECT_EQ(written["components"][0]["spare"], "templates/wheel.json");
  EXPECT_FALSE(written["components"][0].contains("loot"));  // defaults are left out
  // Car, then Body, then Wheel FL, then its first component. The transform takes no slot in the
  // component list, so index 0 is the wheel.
  const nlohmann::json& wheelJson = written["children"][0]["children"][0]["components"][0];
  EXPECT_EQ(wheelJson["enabled"], false);
  EXPECT_FALSE(wheelJson.contains("steer"));
  ASSERT_TRUE(db.SaveTemplate(car, "saved/car.json"));

  GameObject* loaded = db.LoadTemplate("saved/car.json");
  ASSERT_NE(loaded, nullptr);
  // Loading must build new objects from the file. If it handed back the car in memory, the
  // comparisons below would compare the car with itself.
  ASSERT_NE(loaded, car);
  EXPECT_EQ(loaded->Tag(), "Vehicle");
  EXPECT_EQ(loaded->Layer(), 3);
  auto* lc = loaded->GetComponent<Car>();
  ASSERT_NE(lc, nullptr);
  EXPECT_EQ(lc->seats, 4);
  EXPECT_EQ(lc->mass, 1500.5);
  EXPECT_EQ(lc->label, "Rover \"1\"");
  EXPECT_EQ(lc->gear, Gear::Drive);
  EXPECT_EQ(lc->centerOfMass, c->centerOfMass);
  // Rotations are compared by angle within a small tolerance, since conversion to text and back
  // may round them, and a quaternion and its negative describe the same rotation.
  EXPECT_LT(Math::Angle(lc->tilt, c->tilt), 1e-3f);
  EXPECT_EQ(lc->paint, c->paint);
  EXPECT_EQ(lc->flags, c->flags);
  ASSERT_EQ(lc->curves.size(), 2u);
  EXPECT_EQ(lc->curves[1].extremum, 3.0f);
  EXPECT_EQ(lc->curves[1].asymptote, 0.25f);
  // The path resolves to the template already loaded, so the pointer is the same and no second
  // wheel is built.
  EXPECT_EQ(lc->spare.Get(), spare);
  Transform* lbody = loaded->GetTransform()->Find("Body");
  ASSERT_NE(lbody, nullptr);
  EXPECT_LT(glm::length(lbody->LocalPosition() - Vec3(0, 0.5f, 0)), 1e-5f);
  EXPECT_LT(Math::Angle(lbody->LocalRotation(), Math::Euler(0, 90, 0)), 1e-3f);
  Transform* lfl = loaded->GetTransform()->Find("Body/Wheel FL");
  ASSERT_NE(lfl, nullptr);
  EXPECT_FALSE(lfl->GetGameObject()->ActiveSelf());
  auto* lw = lfl->GetGameObject()->GetComponent<Wheel>();
  ASSERT_NE(lw, nullptr);
  EXPECT_FALSE(lw->Enabled());
  EXPECT_EQ(lw->radius, 0.4f);
  EXPECT_EQ(lw->friction.asymptote, 0.75f);
  // References resolved inside the loaded template...
  ASSERT_EQ(lc->wheels.size(), 1u);
  EXPECT_EQ(lc->wheels[0].Get(), lw);
  EXPECT_EQ(lc->body.Get(), lbody);
  EXPECT_EQ(lc->self.Get(), lc);

  // ...and remapped to the copy when it is instantiated.
  GameObject* copy = Instantiate(loaded);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), "Car(Clone)");
  auto* cc = copy->GetComponent<Car>();
  Transform* cbody = copy->GetTransform()->Find("Body");
  auto* cw = copy->GetTransform()->Find("Body/Wheel FL")->GetGameObject()->GetComponent<Wheel>();
  // A plain member copy would still point at the loaded template's wheel; the copy must hold its
  // own.
  EXPECT_EQ(cc->wheels[0].Get(), cw);
  EXPECT_EQ(cc->body.Get(), cbody);
  EXPECT_EQ(cc->self.Get(), cc);
  EXPECT_EQ(cc->spare.Get(), spare);  // outside the copied tree: unchanged
  EXPECT_EQ(ErrorLines(log), std::vector<std::string>{});
  fs::remove_all(dir);
}

// A written reference is only a path of names, so it is kept only if following that path leads
// back to the same object. Here two siblings share a name, and another target lies outside the
// written tree and has no file.
TEST_F(ContentTemplates, ReferencesThatWouldReadBackAsAnotherObjectAreNotWritten) {
  Scene* templates = runtime.Scenes().TemplateScene();
  GameObject* car = GameObject::Create("Car", templates);
  GameObject* first = GameObject::Create("Wheel", templates);
  GameObject* second = GameObject::Create("Wheel", templates);
  first->GetTransform()->SetParent(car->GetTransform(), false);
  second->GetTransform()->SetParent(car->GetTransform(), false);
  auto* c = car->AddComponent<Car>();
  c->wheels = {Ref<Wheel>(first->AddComponent<Wheel>()), Ref<Wheel>(second->AddComponent<Wheel>())};
  GameObject* elsewhere = GameObject::Create("Loose", templates);
  c->spare = elsewhere;

  const nlohmann::json written = AssetDatabase::Get().WriteTemplate(car);
  // Both wheels would be written as "Car/Wheel:Wheel", which finds the first sibling. The second
  // becomes null instead of being dropped, so the list keeps two entries and later indices would
  // not shift.
  EXPECT_EQ(written["components"][0]["wheels"], nlohmann::json::parse(R"(["Car/Wheel:Wheel", null])"));
  EXPECT_FALSE(written["components"][0].contains("spare"));  // empty, like a fresh Car
  EXPECT_EQ(ErrorLines(log), (std::vector<std::string>{
                                 "[Content] writing Car: a reference to \"Car/Wheel:Wheel\" is left empty: a name on "
                                 "its path is shared by an earlier sibling or holds a '/'",
                                 "[Content] writing Car: a reference to \"Loose\" outside the written objects is "
                                 "left empty"}));
}

TEST_F(ContentTemplates, NestedInstancesTakeOverridesAndReferencesReachIntoThem) {
  ScopedAssetRoot root(RW_CONTENT_FIXTURES);
  AssetDatabase& db = AssetDatabase::Get();
  GameObject* car = db.LoadTemplate("templates/car.json");
  ASSERT_NE(car, nullptr);
  // Pointer equality matters beyond saving work: references to a template from different files
  // must meet at one object.
  EXPECT_EQ(db.LoadTemplate("templates/car.json"), car);  // loaded once
  EXPECT_EQ(car->GetScene(), runtime.Scenes().TemplateScene());
  GameObject* wheelTemplate = db.LoadTemplate("templates/wheel.json");

  Transform* fl = car->GetTransform()->Find("Wheel FL");
  Transform* fr = car->GetTransform()->Find("Wheel FR");
  ASSERT_NE(fl, nullptr);
  ASSERT_NE(fr, nullptr);
  EXPECT_EQ(fl->LocalPosition(), Vec3(-0.8f, 0, 1.2f));
  auto* flWheel = fl->GetGameObject()->GetComponent<Wheel>();
  auto* frWheel = fr->GetGameObject()->GetComponent<Wheel>();
  EXPECT_TRUE(flWheel->steer);   // overridden
  EXPECT_FALSE(frWheel->steer);  // the template's
  EXPECT_EQ(flWheel->radius, 0.35f);
  EXPECT_EQ(flWheel->friction.extremum, 1.5f);
  EXPECT_EQ(fl->Find("Rim")->GetGameObject()->GetComponent<Tint>()->color, Color(1, 0, 0, 1));
  // The expected channel is 128 / 255, about 0.502, not 0.5. Find also returns the rim although it
  // is inactive, as the next check shows.
  EXPECT_EQ(fr->Find("Rim")->GetGameObject()->GetComponent<Tint>()->color,
            Color(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1));
  EXPECT_FALSE(fr->Find("Rim")->GetGameObject()->ActiveSelf());
  EXPECT_EQ(fr->Find("Rim")->GetGameObject()->Layer(), 4);
  // The instance's own inner reference points at the instance, not the template.
  EXPECT_EQ(fl->Find("Rim")->GetGameObject()->GetComponent<Tint>()->owner.Get(), flWheel);
  // The template itself is untouched by the overrides.
  EXPECT_FALSE(wheelTemplate->GetComponent<Wheel>()->steer);

  auto* c = car->GetComponent<Car>();
  EXPECT_EQ(c->gear, Gear::Drive);
  ASSERT_EQ(c->wheels.size(), 2u);
  // The car's own references reach components inside the nested instances, while its spare below
  // is the wheel template itself.
  EXPECT_EQ(c->wheels[0].Get(), flWheel);
  EXPECT_EQ(c->wheels[1].Get(), frWheel);
  EXPECT_EQ(c->body.Get(), car->GetTransform()->Find("Body"));
  EXPECT_EQ(c->spare.Get(), wheelTemplate);
  ASSERT_NE(c->loot, nullptr);
  EXPECT_EQ(c->loot, db.LoadAsset<LootTable>("loot/food.json"));  // shared plain asset
  EXPECT_EQ(c->loot->probability, 0.5f);
  EXPECT_EQ(c->loot->maxObjects, 4);
  ASSERT_EQ(c->loot->objects.size(), 2u);
  EXPECT_EQ(c->loot->objects[0].Get(), wheelTemplate);
  // The car refers to the loot table and the table refers back to a rim inside the car, so loading
  // has to cope with a cycle. The rim must belong to this same car, not to a second one built
  // while resolving the table.
  EXPECT_EQ(c->loot->objects[1].Get(), fl->Find("Rim")->GetGameObject());

  // A variant: an instance of the car at the top of its own file.
  GameObject* red = db.LoadTemplate("templates/car_red.json");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->Name(), "Red Car");
  EXPECT_EQ(red->GetScene(), runtime.Scenes().TemplateScene());
  auto* rc = red->GetComponent<Car>();
  EXPECT_EQ(rc->paint, Color(1, 0, 0, 1));
  EXPECT_EQ(rc->seats, 3);
  // The variant's 3 seats must not leak into the base car, which keeps its 2 after both are
  // loaded.
  EXPECT_EQ(c->seats, 2);
  // The inherited wheel reference must point into the red car's own tree, not back into the base
  // car it was made from.
  EXPECT_EQ(rc->wheels[0].Get(), red->GetTransform()->Find("Wheel FL")->GetGameObject()->GetComponent<Wheel>());

  const nlohmann::json* json = db.LoadJson("templates/wheel.json");  // the parsed file, comments allowed
  ASSERT_NE(json, nullptr);
  EXPECT_EQ((*json)["name"], "Wheel");
  EXPECT_EQ(ErrorLines(log), std::vector<std::string>{});
}

}  // namespace
}  // namespace ContentTest
