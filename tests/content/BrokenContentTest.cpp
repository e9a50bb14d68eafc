// Content errors: each reported once with its file and place, the rest loads.
#include <gtest/gtest.h>

#include "tests/content/ContentTestTypes.h"

namespace ContentTest {
namespace {

// The members are built anew for each test, so errors logged in one don't count in another. SetUp
// registers the component types before a test loads its files, which name them.
class ContentErrors : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestTypes(); }
  Runtime runtime;
  LogCapture log;
  ScopedAssetRoot root{RW_CONTENT_FIXTURES};
};

// Compares the whole error list in order, so a new, missing or moved message fails here even if
// the loaded objects are right.
TEST_F(ContentErrors, EachKindIsReportedWithFileAndPathAndTheRestLoads) {
  GameObject* broken = AssetDatabase::Get().LoadTemplate("broken/broken.json");
  ASSERT_NE(broken, nullptr);
  const std::vector<std::string> lines = ErrorLines(log);
  // Stops the test on a wrong count, since the checks below index up to lines[10].
  ASSERT_EQ(lines.size(), 11u);
  const std::string f = "[Content] assets/broken/broken.json: ";
  EXPECT_EQ(lines[0], f + "Broken: unknown component type \"WheelX\"");
  // A missing or broken template is named, and so is the place that refers to it.
  EXPECT_EQ(lines[1], "[Content] assets/broken/missing.json: file not found");
  EXPECT_EQ(lines[2], f + "Broken/Lost: template \"broken/missing.json\" could not be loaded");
  // Only the start of the message and the line number are held, leaving the parser's own wording
  // free to change.
  EXPECT_EQ(lines[3].rfind("[Content] assets/broken/bad.json: bad JSON: ", 0), 0u) << lines[3];
  EXPECT_NE(lines[3].find("line 4"), std::string::npos) << lines[3];
  EXPECT_EQ(lines[4], f + "Broken/Bad: template \"broken/bad.json\" could not be loaded");
  // The field errors come after those of the child templates and follow the field names
  // alphabetically, from body to wheels.
  EXPECT_EQ(lines[5], f + "Broken:Car.body: dangling reference \"Broken/Nowhere\": no object \"Broken/Nowhere\"");
  EXPECT_EQ(lines[6], f + "Broken:Car: unknown field \"colour\"");
  EXPECT_EQ(lines[7], f + "Broken:Car.gear: unknown Gear name \"Turbo\"");
  EXPECT_EQ(lines[8], f + "Broken:Car.seats: expected an integer, got \"four\"");
  EXPECT_EQ(lines[9], f + "Broken:Car.self: reference \"Broken/Good:Wheel\" is not a Car");
  EXPECT_EQ(lines[10], f + "Broken:Car.wheels[1]: dangling reference \"Broken/Good:Car\": no Car on \"Broken/Good\"");

  auto* car = broken->GetComponent<Car>();
  ASSERT_NE(car, nullptr);
  // One bad field doesn't spoil its neighbours: the label is still read, the refused number and
  // enum leave usable values, and the refused references stay empty.
  EXPECT_EQ(car->label, "kept");
  EXPECT_EQ(car->seats, 2);
  EXPECT_EQ(car->gear, Gear::Park);
  EXPECT_FALSE(car->body);
  EXPECT_FALSE(car->self);
  GameObject* good = broken->GetTransform()->Find("Good")->GetGameObject();
  // The list keeps its length when an entry fails, so wheels[1] is an empty reference and the
  // indices still match the file.
  ASSERT_EQ(car->wheels.size(), 2u);
  EXPECT_EQ(car->wheels[0].Get(), good->GetComponent<Wheel>());
  EXPECT_FALSE(car->wheels[1]);
  EXPECT_EQ(good->GetComponent<Wheel>()->radius, 0.5f);
  // Instances whose template failed keep their place and their own children.
  EXPECT_NE(broken->GetTransform()->Find("Lost"), nullptr);
  EXPECT_NE(broken->GetTransform()->Find("Bad/Inside"), nullptr);
}

// Four failing calls leave two errors, because a missing file is reported once per path: the
// second LoadTemplate and the LoadJson of the same file add nothing.
TEST_F(ContentErrors, MissingFilesReturnNullWithOneError) {
  AssetDatabase& db = AssetDatabase::Get();
  EXPECT_EQ(db.LoadTemplate("templates/nope.json"), nullptr);
  EXPECT_EQ(db.LoadTemplate("templates/nope.json"), nullptr);
  EXPECT_EQ(db.LoadJson("templates/nope.json"), nullptr);
  EXPECT_EQ(db.LoadAsset<LootTable>("loot/nope.json"), nullptr);
  EXPECT_EQ(ErrorLines(log), (std::vector<std::string>{"[Content] assets/templates/nope.json: file not found",
                                                       "[Content] assets/loot/nope.json: file not found"}));
}

// The nested load is refused while the outer one goes on, so the template still comes back with
// two children, After among them. The error names the place of the inner reference, Loop/loop.
TEST_F(ContentErrors, ATemplateThatContainsItselfIsCutOffOnce) {
  GameObject* loop = AssetDatabase::Get().LoadTemplate("broken/loop.json");
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->GetTransform()->ChildCount(), 2);
  EXPECT_NE(loop->GetTransform()->Find("After"), nullptr);
  EXPECT_EQ(ErrorLines(log),
            std::vector<std::string>{
                "[Content] assets/broken/loop.json: Loop/loop: template \"broken/loop.json\" contains itself"});
}

}  // namespace
}  // namespace ContentTest
