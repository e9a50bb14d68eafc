// What a restore makes of a save that lists more than the game can start with:
// the bounds drop the excess in list order with one warning per kind.
#include <gtest/gtest.h>

#include "game/session/RestoreBounds.h"

using namespace Rustwind;

namespace {

YG::SegmentData Cell(int x, int y = 0) { return {"road", {x, y}}; }
YG::ItemData ItemAt(float x, float y, float z, const std::string& id = "cannedFood") {
  return {id, {{x, y, z}, {0, 0, 0, 1}}, false, ""};
}
// Keeps the list order, which the cases check too, but drops y: a surviving Cell(5, 1) would show
// up as 5.
std::vector<int> Xs(const std::vector<YG::SegmentData>& s) {
  std::vector<int> xs;
  for (auto& d : s) xs.push_back(d.Position.x);
  return xs;
}

}  // namespace

TEST(RestoreBounds, SegmentsKeepOneRecordPerCellAndTheKeptRowFirst) {
  // With the centre at (40, 0) the kept row is x = 38 to 42. Its five cells survive in the order
  // they were listed, although three far ones come before them; those three and (5, 1) make the 4
  // refused. With the centre at -50 no saved cell is in the row, so the first five listed stay and
  // 6 and 7 go.
  const struct {
    const char* name;
    std::vector<YG::SegmentData> saved;
    Engine::IVec2 centre;
    std::vector<int> kept;
    std::vector<std::string> warnings;  // starts of the lines
  } cases[] = {
      {"a real save", {Cell(2), Cell(1), Cell(0), Cell(-1), Cell(-2)}, {0, 0}, {2, 1, 0, -1, -2}, {}},
      {"a cell twice", {Cell(0), Cell(1), Cell(0)}, {0, 0}, {0, 1}, {"[Load] Segment cell (0, 0) is listed twice"}},
      {"far cells before the row",
       {Cell(900), Cell(-900), Cell(901), Cell(40), Cell(41), Cell(42), Cell(38), Cell(39), Cell(5, 1)},
       {40, 0},
       {40, 41, 42, 38, 39},
       {"[Load] 4 saved segments beyond the 5 cells streaming keeps (first: road at (900, 0))"}},
      {"the row not saved",
       {Cell(1), Cell(2), Cell(3), Cell(4), Cell(5), Cell(6), Cell(7)},
       {-50, 0},
       {1, 2, 3, 4, 5},
       {"[Load] 2 saved segments beyond the 5 cells streaming keeps (first: road at (6, 0))"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    YG::MSession session;
    session.Segments = c.saved;
    RestoreLimits limits;
    limits.centre = c.centre;
    // Trims the session in place and returns the warnings, so both are checked after one call.
    const std::vector<std::string> warnings = BoundRestore(session, limits);
    EXPECT_EQ(Xs(session.Segments), c.kept);
    // Must stop the test on a mismatch, since the loop below indexes both lists with one counter.
    ASSERT_EQ(warnings.size(), c.warnings.size());
    // rfind from position 0 can match only at the start of the line, so this is a prefix test.
    for (size_t i = 0; i < warnings.size(); ++i) EXPECT_EQ(warnings[i].rfind(c.warnings[i], 0), 0u) << warnings[i];
  }

  // A hundred thousand records of one cell: one segment, one line.
  YG::MSession session;
  // The first record is kept and the second is named in the warning, which leaves 100000 - 2 =
  // 99998 to be counted.
  session.Segments.assign(100000, Cell(3));
  const auto warnings = BoundRestore(session, {});
  EXPECT_EQ(session.Segments.size(), 1u);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "[Load] Segment cell (3, 0) is listed twice; the later road is skipped, and 99998 more "
            "records of cells listed before");
}

TEST(RestoreBounds, ItemsOnOneSpotAreLiftedApartAndTheRestRefused) {
  YG::MSession session;
  // z varies from 5 to 5.006, so the items count as one spot by nearness, not by equal
  // coordinates.
  for (int i = 0; i < 1000; ++i) session.Items.push_back(ItemAt(4, 1, 5 + 0.001f * static_cast<float>(i % 7)));
  session.Items.push_back(ItemAt(6, 1, 5, "medkit"));  // two metres away: another spot
  RestoreLimits limits;
  const auto warnings = BoundRestore(session, limits);
  // The eight the spot holds, plus the medkit on its own.
  ASSERT_EQ(session.Items.size(), limits.itemsPerSpot + 1);
  // Item i is raised by i times the lift: the first stays at y = 1, the second goes one lift
  // higher, and so on.
  for (size_t i = 0; i < limits.itemsPerSpot; ++i)
    EXPECT_NEAR(session.Items[i].ObjectData.Position.y, 1 + limits.lift * static_cast<float>(i), 1e-4) << i;
  EXPECT_EQ(session.Items.back().ID, "medkit");
  EXPECT_EQ(session.Items.back().ObjectData.Position.y, 1.0f) << "alone on its spot: not moved";
  ASSERT_EQ(warnings.size(), 1u);
  // The compared text stops before z. The first item refused is the ninth, i = 8, whose z is 5 +
  // 0.001 * (8 % 7) = 5.001, and how that is printed is not fixed here.
  EXPECT_EQ(
      warnings[0].rfind("[Load] 992 saved items lie on a spot that holds 8 already (first: cannedFood at (4, 1, "), 0u)
      << warnings[0];

  // Spread out, a long list is cut at the limit, in list order.
  YG::MSession many;
  // Two metres apart, no two items share a spot, so only the total limit set below can drop any:
  // i0 to i24 stay and i25 is the first refused.
  for (int i = 0; i < 30; ++i)
    many.Items.push_back(ItemAt(2.0f * static_cast<float>(i), 1, 0, "i" + std::to_string(i)));
  limits.items = 25;
  const auto cut = BoundRestore(many, limits);
  ASSERT_EQ(many.Items.size(), 25u);
  EXPECT_EQ(many.Items.back().ID, "i24");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0], "[Load] 5 saved items beyond the 25 a restore makes (first: i25) are not restored");
}

// Part and car records are made whole from their templates: a long list is cut, in list order.
TEST(RestoreBounds, PartAndCarListsAreCutAtTheirLimits) {
  YG::MSession session;
  for (int i = 0; i < 12; ++i) session.CarParts.push_back({"part" + std::to_string(i), "", false, {}});
  for (int i = 0; i < 4; ++i) session.Cars.push_back({"car" + std::to_string(i), "Car", {}});
  RestoreLimits limits;
  limits.carParts = 10;
  limits.cars = 3;
  const auto warnings = BoundRestore(session, limits);
  ASSERT_EQ(session.CarParts.size(), 10u);
  EXPECT_EQ(session.CarParts.back().ID, "part9");
  ASSERT_EQ(session.Cars.size(), 3u);
  // One line for each kind, parts before cars: 12 - 10 = 2 parts and 4 - 3 = 1 car, each naming
  // the first record past its limit.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "[Load] 2 saved car parts beyond the 10 a restore makes (first: part10) are not restored");
  EXPECT_EQ(warnings[1], "[Load] 1 saved cars beyond the 3 a restore makes (first: car3) are not restored");
}
