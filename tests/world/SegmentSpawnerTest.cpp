// The endless road: which cells are kept, in what order they are made, which
// template each cell gets, motorcycles per cell, and the restore entry.
#include <gtest/gtest.h>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentFileReader.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarManager.h"
#include "game/world/CollectionSpawner.h"
#include "game/world/SegmentSpawner.h"
#include "tests/support/Recorder.h"

using namespace Engine;
using namespace Rustwind;

namespace {

// Drives the endless road through a target that can be put anywhere and checks which segments
// exist after each frame. The fixture builds the spawner inactive, so that a test can fill in
// templates and groups first; waking it and calling ApplyLoaded then lets streaming begin, and
// stepping frames makes the segments, at most one per frame. Two static events record what was
// loaded and unloaded. The tests use cells of 50 units and a preload distance of 2, so five cells
// around the target are kept once streaming has caught up.
struct Road : TestSupport::World {
  SegmentSpawner* spawner = nullptr;
  GameObject* target = nullptr;
  std::vector<std::string> loaded;
  std::vector<IVec2> unloaded;
  EventToken loadToken, unloadToken;

  Road() {
    target = Make("player");
    auto* parent = Make("Segments");
    auto* go = GameObject::Create("Spawner");
    go->SetActive(false);  // configured before it wakes
    spawner = go->AddComponent<SegmentSpawner>();
    spawner->_target = target->GetTransform();
    spawner->_sParent = parent->GetTransform();
    // Entries read like "road@-1", the template id and the cell's x. The handlers capture this
    // fixture, and the events are static, so the tokens are kept to take them off again.
    loadToken = SegmentSpawner::OnSegmentLoaded.Add(
        [this](Segment* s) { loaded.push_back(s->ID + "@" + std::to_string(s->GridPos.x)); });
    unloadToken = SegmentSpawner::OnSegmentUnloaded.Add([this](IVec2 p) { unloaded.push_back(p); });
  }
  ~Road() {
    // Without the removal, a segment loaded in a later test would call into a fixture that no
    // longer exists.
    SegmentSpawner::OnSegmentLoaded.Remove(loadToken);
    SegmentSpawner::OnSegmentUnloaded.Remove(unloadToken);
  }
  Segment* Template(const std::string& id, int chance = 100) {
    auto* go = GameObject::Create(id, runtime.Scenes().TemplateScene());
    auto* s = go->AddComponent<Segment>();
    s->ID = id;
    s->SpawnChance = chance;
    return s;
  }
  // The target is placed before the spawner wakes, so the first cells wanted are those around x.
  // No frame runs here; a test steps them itself, five to fill the range.
  void Start(float x = 0) {
    target->GetTransform()->SetPosition({x, 0, 0});
    spawner->GetGameObject()->SetActive(true);
    spawner->ApplyLoaded();
  }
  // The template id of the active segment at cell x, or "" when none.
  std::string At(int x) const {
    // References to destroyed segments are skipped. The comparison uses x alone, which is enough
    // while the target stays in row 0.
    for (auto& s : spawner->Segments())
      if (s && s->GridPos.x == x) return s->ID;
    return "";
  }
};

}  // namespace

TEST(SegmentSpawner, CellOfTruncatesTowardZeroAndIntervalsRoundHalfToEven) {
  Road road;
  // Dividing by 50 and truncating makes cell 0 twice as wide as the others, from just above -50 to
  // just below 50. So -49 is still cell 0, and -120 / 50 = -2.4 gives -2.
  const std::pair<float, int> cells[] = {{-49, 0}, {-50, -1}, {49.9f, 0}, {50, 1}, {-120, -2}};
  for (auto [x, cell] : cells) EXPECT_EQ(road.spawner->CellOf({x, 0, 0}).x, cell) << x;
  // Halves go to the even multiple: 75 / 50 = 1.5 and 125 / 50 = 2.5 both become 2, hence 100,
  // while 25 / 50 = 0.5 becomes 0. Off the halves it is plain rounding, as 130 / 50 = 2.6 gives
  // 150.
  const std::pair<int, int> rounded[] = {{75, 100}, {125, 100}, {25, 0}, {-1, 0}, {130, 150}, {500, 500}};
  for (auto [v, r] : rounded) EXPECT_EQ(road.spawner->RoundDoSegmentSize(v), r) << v;
}

TEST(SegmentSpawner, StreamsOneSegmentPerFrameNearestLastAndReleasesBehind) {
  Road road;
  road.spawner->_segments = {road.Template("road")};
  road.Frames(3);
  EXPECT_TRUE(road.spawner->Segments().empty()) << "nothing streams before ApplyLoaded";
  road.Start();
  for (int frame = 0; frame < 5; ++frame) {
    const size_t before = road.spawner->Segments().size();
    road.Frames(1);
    EXPECT_EQ(road.spawner->Segments().size(), before + 1) << "one per frame";
  }
  // With the target in cell 0, the cells are made from the highest x down to the lowest.
  EXPECT_EQ(road.loaded, (std::vector<std::string>{"road@2", "road@1", "road@0", "road@-1", "road@-2"}));
  // The list is in the order of making, so the first entry is cell 2 and lies at 2 × 50 = 100
  // under the parent.
  auto* seg = road.spawner->Segments()[0].Get();
  EXPECT_EQ(seg->GetTransform()->Parent(), road.spawner->_sParent.Get());
  EXPECT_NEAR(seg->GetTransform()->LocalPosition().x, 100, 1e-4);

  // One cell forward: X-2 goes (event, then destruction at the frame's end) and X+3 comes in the same frame.
  Ref<Segment> behind;
  // A Ref is kept because it turns false when the segment is destroyed, which can then be checked
  // without touching the dead object.
  for (auto& s : road.spawner->Segments())
    if (s->GridPos.x == -2) behind = s;
  // x = 50 is exactly cell 1, so the wanted range moves from -2..2 to -1..3: one cell leaves and
  // one enters.
  road.target->GetTransform()->SetPosition({50, 0, 0});
  road.loaded.clear();
  road.Frames(1);
  EXPECT_EQ(road.unloaded, (std::vector<IVec2>{{-2, 0}}));
  EXPECT_FALSE(behind);
  EXPECT_EQ(road.loaded, std::vector<std::string>{"road@3"});
  EXPECT_TRUE(road.spawner->IsSegmentActive({3, 0}));
  EXPECT_FALSE(road.spawner->IsSegmentActive({-2, 0}));
}

TEST(SegmentSpawner, GroupsRecurAtTheirIntervalsLargestFirstAndNeverAtTheOrigin) {
  struct Case {
    // A cell takes the group when |A| + offset is divisible by the interval, where A is the cell's
    // x times 50. With interval 500 and offset 100, cell 8 gives 400 + 100 = 500 and cell -18
    // gives 900 + 100 = 1000.
    int interval, offset;
    float targetX;
    std::vector<int> groupCells;  // cells that must take the group, the rest take defaults
  };
  const Case cases[] = {
      {500, 0, 500, {10}},        // cells 8..12
      {500, 0, -500, {-10}},      // mirrored around the origin
      {500, 100, 500, {8}},       // |A| + 100 divisible by 500
      {500, 100, -900, {-18}},    // cells -20..-16
      {-1, 0, 0, {}},             // rounds to 0: only A = 0 would match, and cell 0 skips groups
      {50, 0, 0, {-2, -1, 1, 2}}  // every cell but the origin
  };
  for (const Case& c : cases) {
    // A new fixture per case, so no segments or groups carry over from the one before.
    Road road;
    road.spawner->_segments = {road.Template("road")};
    SegmentGroup g;
    g.Name = "station";
    g.Segments = {road.Template("station")};
    g.SpawnInterval = c.interval;
    g.SpawnIntervalOffset = c.offset;
    road.spawner->_segmentGroups = {g};
    road.Start(c.targetX);
    road.Frames(5);
    const int center = road.spawner->CellOf({c.targetX, 0, 0}).x;
    // Checks the whole kept range, not just the cells named in the case, so a group that turns up
    // in a wrong cell fails too.
    for (int x = center - 2; x <= center + 2; ++x) {
      const bool group = std::find(c.groupCells.begin(), c.groupCells.end(), x) != c.groupCells.end();
      EXPECT_EQ(road.At(x), group ? "station" : "road")
          << "interval " << c.interval << " offset " << c.offset << " cell " << x;
    }
  }
}

TEST(SegmentSpawner, TheLongestIntervalWinsThenListOrderAndDisabledGroupsAreSkipped) {
  Road road;
  road.spawner->_segments = {road.Template("road")};
  // Builds a group of one template, both named id. The default chance of 1 leaves it enabled, and
  // 0 switches it off.
  auto group = [&](const char* id, int interval, int chance = 1) {
    SegmentGroup g;
    g.Name = id;
    g.Segments = {road.Template(id)};
    g.SpawnInterval = interval;
    g.SpawnChance = chance;
    return g;
  };
  // Cell 20 (A = 1000) matches all of them.
  road.spawner->_segmentGroups = {group("gas", 500), group("off", 1000, 0), group("village", 1000),
                                  group("village2", 1000)};
  // Cells 18 to 22 are made. For cell 20, A = 1000 is divisible by both 500 and 1000; for cell 19,
  // A = 950 by neither.
  road.Start(1000);
  road.Frames(5);
  // "gas" loses by its shorter interval, "off" by its zero chance, and "village2" because it comes
  // later in the list with the same interval.
  EXPECT_EQ(road.At(20), "village");
  EXPECT_EQ(road.At(19), "road");
  // "gas" was listed first, so the order has changed. "off" staying ahead of the two villages
  // shows that groups with equal intervals keep their list order.
  EXPECT_EQ(road.spawner->_segmentGroups[0].Name, "off") << "groups are kept sorted by interval";
}

TEST(SegmentSpawner, EmptyTemplatesAreRetriedAndAnEmptyGroupFallsBackOnce) {
  Road road;
  // A chance of 0 can never be drawn, so although a template is present no cell finds one to use.
  road.spawner->_segments = {road.Template("zero", 0)};
  road.Start();
  road.Frames(10);
  EXPECT_TRUE(road.spawner->Segments().empty());
  EXPECT_FALSE(road.spawner->SpawnStack().empty()) << "the cells wait to be retried";

  // Replaced while the spawner is running: the waiting cells must pick up the new template without
  // a restart.
  road.spawner->_segments = {road.Template("road")};
  SegmentGroup empty;
  empty.Name = "hollow";
  // An interval of 50 matches each cell but the origin, so four of the five cells meet this group,
  // which has no segments. They fall back to the default templates, and one error covers them all.
  empty.SpawnInterval = 50;
  road.spawner->_segmentGroups = {empty};
  // Opened only now, so that messages from the ten frames without a usable template are not
  // counted.
  LogCapture log;
  road.Frames(5);
  EXPECT_EQ(road.spawner->Segments().size(), 5u);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

TEST(SegmentSpawner, ASizeOutsideOneTo500IsRefusedAndTheDefaultSizeKept) {
  // Both neighbours of the allowed range, 0 and 501, together with a negative size and the largest
  // int.
  for (int size : {0, -50, 501, 2147483647}) {
    SCOPED_TRACE(size);
    Road road;
    road.spawner->_segments = {road.Template("road")};
    SegmentGroup g;
    g.Name = "station";
    g.Segments = {road.Template("station")};
    g.SpawnInterval = 130;  // rounds to 150 with the kept size
    road.spawner->_segmentGroups = {g};
    // Written before the spawner wakes, because the check is made while Start runs: the error is
    // expected before any frame.
    road.spawner->_segmentSize = size;
    LogCapture log;
    // 120 / 50 = 2.4, so the target is in cell 2 and cells 0 to 4 are made. That range includes
    // cell 3, at 150, and cell 4, at 200, which the last two checks tell apart.
    road.Start(120);
    EXPECT_EQ(log.Count(LogLevel::Error,
                        fmt::format("[SegmentSpawner] _segmentSize {} is not a size from 1 to 500; keeping 50", size)),
              1);
    EXPECT_EQ(road.spawner->SegmentSize(), 50);
    // 130 / 50 = 2.6 rounds to 3, giving 150. The interval must be rounded with the size that was
    // kept, not the one refused.
    EXPECT_EQ(road.spawner->_segmentGroups[0].SpawnInterval, 150);
    road.Frames(5);
    ASSERT_EQ(road.spawner->Segments().size(), 5u);
    // The positions have to follow the kept size as well, or the segments would overlap or leave
    // gaps.
    for (auto& s : road.spawner->Segments())
      EXPECT_NEAR(s->GetTransform()->LocalPosition().x, 50.0f * static_cast<float>(s->GridPos.x), 1e-4) << s->GridPos.x;
    EXPECT_EQ(road.At(3), "station");
    EXPECT_EQ(road.At(4), "road");
  }
}

// Content values the grid maths or the frame cannot take are content errors
// naming the file and the field; the field keeps its default.
TEST(SegmentSpawner, ContentOutsideSaneRangesIsRefusedNamingFileAndField) {
  const struct {
    const char* component;
    const char* field;
    long long value;
    // The allowed range as it is worded in the error message, which is compared as a whole line.
    const char* range;
  } cases[] = {
      {"SegmentSpawner", "_preloadDistance", 100000, "0 to 100"},
      {"SegmentSpawner", "_preloadDistance", 2147483647, "0 to 100"},
      {"SegmentSpawner", "_preloadDistance", -1, "0 to 100"},
      {"SegmentSpawner", "_segmentSize", 2147483647, "1 to 500"},
      {"SegmentSpawner", "_segmentSize", 1000000000, "1 to 500"},
      {"SegmentSpawner", "_segmentSize", 0, "1 to 500"},
      {"SegmentSpawner", "_segmentSize", -50, "1 to 500"},
      {"Segment", "SpawnChance", 2147483647, "0 to 1000000"},
      {"Segment", "SpawnChance", -2147483647, "0 to 1000000"},
  };
  // The reader creates components from their type names in the content, so both types must be
  // registered before a node is read.
  RegisterComponentTypes<Segment, SegmentSpawner>();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
    TestSupport::World world;
    LogCapture log;
    // The object is inactive, so the components are checked as the reader left them, before any
    // waking code could change the values.
    const nlohmann::json node = {{"name", "Spawner"},
                                 {"active", false},
                                 {"components", {{{"type", c.component}, {c.field, c.value}}}}};
    ContentFileReader reader(AssetDatabase::Get(), "scenes/game.json", world.runtime.Scenes().ActiveScene());
    GameObject* go = reader.CreateRoot(node);
    ASSERT_NE(go, nullptr);
    // Fields are read in a second step after the objects are made, so the checks on the field
    // values have to come after this call.
    reader.ReadFields();
    const std::string line = fmt::format("[Content] assets/scenes/game.json: Spawner:{}.{}: {} is out of range ({})",
                                         c.component, c.field, c.value, c.range);
    EXPECT_EQ(log.Count(LogLevel::Error, line), 1) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    // Each case creates one of the two component types, so the lookup for the other gives null and
    // its block is skipped.
    if (auto* spawner = go->GetComponent<SegmentSpawner>()) {
      EXPECT_EQ(spawner->_preloadDistance, 2);
      EXPECT_EQ(spawner->_segmentSize, 50);
    }
    if (auto* segment = go->GetComponent<Segment>()) {
      EXPECT_EQ(segment->SpawnChance, 100);
    }
  }
}

// Whatever the target's position, the cell maths stay within 32 bits: beyond
// the world the cell is held at the edge, nan counts as the origin, and the
// largest weights and intervals content allows sum and round without overflow.
TEST(SegmentSpawner, ExtremePositionsWeightsAndIntervalsStayInRange) {
  Road road;
  const float inf = std::numeric_limits<float>::infinity();
  // The edge of 200,000 cells lies at 200,000 × 50 = 1e7, so the last entry reaches it exactly and
  // the larger ones are held there.
  const std::pair<float, int> cells[] = {{1e20f, 200000},  {-3.4e38f, -200000}, {inf, 200000},
                                         {-inf, -200000},  {std::nanf(""), 0},  {1e7f, 200000}};
  // The value goes in as both x and z, so each axis has to be limited by itself.
  for (auto [x, cell] : cells) EXPECT_EQ(road.spawner->CellOf({x, 0, x}), IVec2(cell, cell)) << x;
  // 2147483647 / 50 is about 42949672.9. Rounding up would give 2147483650, one step past the
  // largest int, so the result is held at 42949672 × 50 = 2147483600.
  const std::pair<int, int> rounded[] = {{2147483647, 2147483600}, {-2147483647, -2147483600}};
  for (auto [v, r] : rounded) EXPECT_EQ(road.spawner->RoundDoSegmentSize(v), r) << v;

  std::vector<Ref<Segment>> heavy;
  // 3,000 templates at the content limit of 1,000,000 add up to 3,000,000,000, more than a 32-bit
  // int can hold.
  for (int i = 0; i < 3000; ++i) heavy.push_back(road.Template("heavy" + std::to_string(i), Segment::kMaxSpawnChance));
  road.spawner->_segments = heavy;
  SegmentGroup g;
  g.Name = "far";
  g.Segments = {road.Template("far")};
  // The largest interval with the most negative offset strains both the rounding and the sum of
  // distance and offset.
  g.SpawnInterval = 2147483647;
  g.SpawnIntervalOffset = -2147483647;
  g.SpawnChance = 2147483647;
  road.spawner->_segmentGroups = {g};
  // The centre is held at cell 200,000, but its neighbours up to 200,002 are still made.
  road.Start(1e20f);
  road.Frames(5);
  ASSERT_EQ(road.spawner->Segments().size(), 5u);
  // Around 10,000,000 neighbouring floats are 1 apart, so the tolerance is one such step and not
  // the 1e-4 used near the origin.
  for (auto& s : road.spawner->Segments())
    EXPECT_NEAR(s->GetTransform()->LocalPosition().x, 50.0f * static_cast<float>(s->GridPos.x), 1.0f);
}

TEST(SegmentSpawner, RestoreCreatesExactlyTheSavedSegmentsWithLootMarkedLoaded) {
  Road road;
  Segment* plain = road.Template("road");
  Segment* shop = road.Template("shop");
  auto* lootHolder = GameObject::Create("loot", road.runtime.Scenes().TemplateScene());
  // Below the shop's root, so the restore has to search the segment's children to mark it.
  lootHolder->GetTransform()->SetParent(shop->GetTransform());
  lootHolder->AddComponent<CollectionSpawner>();
  road.spawner->_segments = {plain};
  SegmentGroup g;
  g.Name = "shops";
  g.Segments = {shop};
  g.SpawnInterval = 500;
  road.spawner->_segmentGroups = {g};
  // Woken without ApplyLoaded, so streaming stays held back and the list contains just what Spawn
  // adds.
  road.spawner->GetGameObject()->SetActive(true);

  road.spawner->Spawn({"road", {-1, 0}});
  // "shop" is found in a group and not among the default templates, so the lookup by id must cover
  // both.
  road.spawner->Spawn({"shop", {10, 0}});
  // The saved cell is used as it stands, here with a second coordinate of 2, outside the row that
  // streaming fills for this target.
  road.spawner->Spawn({"road", {4, 2}});
  road.spawner->Spawn({"nowhere", {5, 0}});  // unknown: ignored without a word
  road.Frames(3);
  ASSERT_EQ(road.spawner->Segments().size(), 3u) << "no streaming before ApplyLoaded";
  EXPECT_EQ(road.spawner->Segments()[2]->GridPos, IVec2(4, 2));
  // Index 1 is the shop, as segments are listed in the order they were restored. IsLoaded on its
  // spawner is what keeps it from making new loot.
  auto loot = road.spawner->Segments()[1]->GetGameObject()->GetComponentsInChildren<CollectionSpawner>();
  ASSERT_EQ(loot.size(), 1u);
  EXPECT_TRUE(loot[0]->IsLoaded);
}

TEST(SegmentSpawner, AMotorcycleCellGetsItsMotorcycleOnceForTheSession) {
  Road road;
  road.Make("Cars")->AddComponent<CarManager>();
  auto* bike = GameObject::Create("Bike", road.runtime.Scenes().TemplateScene());
  bike->AddComponent<Rigidbody>();
  bike->AddComponent<CarControllerV2>();
  // The template for motorcycles belongs to the spawner; a segment contributes just the point
  // where one is to stand.
  road.spawner->bikeTemplate = bike;
  Segment* plain = road.Template("road");
  Segment* withBike = road.Template("parking");
  auto* point = GameObject::Create("BikePoint", road.runtime.Scenes().TemplateScene());
  point->GetTransform()->SetParent(withBike->GetTransform());
  // The point is local to the segment, so in cell -10, which lies at -500, the motorcycle should
  // stand at x = -497.
  point->GetTransform()->SetLocalPosition({3, 0, 5});
  withBike->bikeSpawnPoint = point->GetTransform();
  SegmentGroup g;
  g.Name = "parking";
  g.Segments = {withBike};
  g.SpawnInterval = 500;
  road.spawner->_segments = {plain};
  road.spawner->_segmentGroups = {g};

  LogCapture log;
  road.Start(-450);  // cell -9: cells -11..-7, parking at -10
  road.Frames(6);     // five segments, then the motorcycle in a frame of its own
  EXPECT_EQ(road.At(-10), "parking");
  // The id is built from the cell's coordinates. One failed lookup shows that the manager is asked
  // first and a motorcycle is made when it knows none.
  EXPECT_EQ(log.Count("[CarManager] GetById: NOT found bike_-10_0"), 1);
  CarControllerV2* made = CarManager::Instance()->GetById("bike_-10_0");
  ASSERT_NE(made, nullptr);
  EXPECT_NEAR(made->GetTransform()->Position().x, -500 + 3, 1e-3);
  // Having no parent is what lets it outlive the segment when the cell is released below.
  EXPECT_EQ(made->GetTransform()->Parent(), nullptr) << "the motorcycle is not part of its segment";

  // Leave the cell and come back: the segment is made again, the motorcycle is not.
  road.target->GetTransform()->SetPosition({0, 0, 0});
  // At the origin cells -2 to 2 are wanted, so the whole range from -11 to -7 is released.
  road.Frames(6);
  EXPECT_EQ(road.At(-10), "");
  EXPECT_EQ(CarManager::Instance()->GetById("bike_-10_0"), made) << "still registered after its segment left";
  road.target->GetTransform()->SetPosition({-450, 0, 0});
  road.Frames(6);
  EXPECT_EQ(road.At(-10), "parking");
  int bikes = 0;
  // Each match adds 1. Counting through the list is needed because a lookup by id returns a single
  // controller and would hide a duplicate.
  for (auto* car : CarManager::Instance()->Controllers()) bikes += car->UniqueId() == "bike_-10_0";
  EXPECT_EQ(bikes, 1);
  EXPECT_GE(log.Count("[CarManager] GetById: found bike_-10_0"), 2);
}
