// What a save reader accepts from a damaged or hostile file: one bad field
// costs that field only, and a file that would take more memory or nesting
// than any real session is refused before it can.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "SaveFixtures.h"
#include "engine/core/Log.h"
#include "engine/core/Storage.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/SaveJson.h"
#include "game/persistence/SaveJsonTree.h"

namespace fs = std::filesystem;
using Tree = YG::SaveJsonTree;

namespace {

std::string Dump(const Tree& t) { return t.dump(-1, ' ', false, Tree::error_handler_t::replace); }

// The same shape as OneOfEach with every field fresh: one fresh element in each list.
YG::SavesYG FreshShape() {
  YG::SavesYG s;
  s.Session.Cars.emplace_back();
  s.Session.Items.emplace_back();
  s.Session.CarParts.emplace_back();
  s.Session.RObjects.emplace_back();
  s.Session.Segments.emplace_back();
  return s;
}

// The fresh value of a field: its counterpart in the fresh shape, lists empty.
Tree Fresh(Tree t) {
  if (t.is_array()) return Tree::array();
  if (t.is_object())
    for (auto& [k, v] : t.items()) v = Fresh(v);
  return t;
}

struct Field {
  std::string path;  // as the reader names it: Session.Cars[0].Data.Fuel
  Tree::json_pointer pointer;
  Tree value;
};

void Collect(const Tree& node, const std::string& path, const Tree::json_pointer& pointer, std::vector<Field>& out) {
  if (node.is_object()) {
    for (const auto& [k, v] : node.items()) {
      const std::string p = path.empty() ? k : path + "." + k;
      out.push_back({p, pointer / k, v});
      Collect(v, p, pointer / k, out);
    }
  } else if (node.is_array()) {
    for (size_t i = 0; i < node.size(); ++i) {
      const std::string p = path + "[" + std::to_string(i) + "]";
      out.push_back({p, pointer / i, node[i]});
      Collect(node[i], p, pointer / i, out);
    }
  }
}

// The tree holds 32-bit floats, so a number beyond them goes in as this
// string and is put in place in the text.
const char* const kBeyondFloat = "<beyond float>";
std::string Text(const Tree& t) {
  std::string text = Dump(t);
  const std::string marker = std::string("\"") + kBeyondFloat + "\"";
  if (const size_t at = text.find(marker); at != std::string::npos) text.replace(at, marker.size(), "-1e39");
  return text;
}

// Values of another type than the field's, for each kind of field; numbers a
// field cannot hold count as another type.
std::vector<Tree> WrongValues(const Tree& v) {
  if (v.is_string()) return {5, true, Tree{{"a", "b"}}, Tree::array({"x"})};
  if (v.is_number_integer()) return {"1", false, 1.5, 3e9, -2147483649LL, Tree::object()};
  if (v.is_number()) return {"7", false, Tree::array({1}), Tree::object(), kBeyondFloat};
  if (v.is_boolean()) return {1, "true", Tree::array()};
  if (v.is_array()) return {Tree::object(), "x", 3, false};
  return {Tree::array(), "x", 0, true};  // a record
}

struct Variant {
  std::string text;
  std::string expected;  // canonical text of the save it must read as
  std::string path;      // named by the one warning; empty when none is due
};

// Every field of every record, replaced in turn by null and by each wrong value.
std::vector<Variant> Variants() {
  const Tree original = YG::ToJsonTree(SaveFixtures::OneOfEach());
  const Tree fresh = YG::ToJsonTree(FreshShape());
  std::vector<Field> fields;
  Collect(original, "", Tree::json_pointer(), fields);
  std::vector<Variant> out;
  for (const Field& f : fields) {
    Tree expected = original;
    expected[f.pointer] = Fresh(fresh.at(f.pointer));
    std::vector<std::pair<Tree, bool>> values{{nullptr, false}};
    for (Tree& w : WrongValues(f.value)) values.emplace_back(std::move(w), true);
    for (auto& [value, warns] : values) {
      Tree damaged = original;
      damaged[f.pointer] = value;
      out.push_back({Text(damaged), Dump(expected), warns ? f.path : ""});
    }
  }
  return out;
}

TEST(SaveTolerance, NullOrAWrongTypeCostsOnlyThatField) {
  const std::vector<Variant> variants = Variants();
  ASSERT_GT(variants.size(), 300u) << "every field of every record, each kind of value";
  for (const Variant& v : variants) {
    YG::SavesYG s;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(YG::FromJson(v.text, s, &error, &warnings)) << v.text << "\n  " << error;
    EXPECT_EQ(YG::ToJson(s), v.expected) << v.text;
    if (v.path.empty()) {
      EXPECT_TRUE(warnings.empty()) << "null is read quietly: " << v.text << "\n  " << warnings[0];
    } else {
      ASSERT_EQ(warnings.size(), 1u) << v.text;
      EXPECT_EQ(warnings[0].rfind(v.path + ": ", 0), 0u) << warnings[0];
    }
  }
}

// Positions and cells beyond the world the game holds would overflow the grid
// maths or turn into nan at the start: each costs its field, with one warning
// naming the field and the value. The edge of the world itself still reads.
TEST(SaveTolerance, PositionsAndCellsOutsideTheWorldCostOnlyThatField) {
  const Tree original = YG::ToJsonTree(SaveFixtures::OneOfEach());
  std::vector<Field> fields;
  Collect(original, "", Tree::json_pointer(), fields);
  const std::vector<std::string> beyondCoordinate{"1e20", "3.4e38", "-3.4028235e38", "10000001.0", "-1.0e8"};
  const std::vector<std::string> beyondCell{"2147483647", "-2147483647", "200001", "-200001"};
  int checked = 0;
  for (const Field& f : fields) {
    const bool cell = f.path.rfind("Session.Segments[0].Position.", 0) == 0;
    const bool coordinate = f.path.find("ObjectData.Position.") != std::string::npos;
    if (!cell && !coordinate) continue;
    ++checked;
    Tree expected = original;
    expected[f.pointer] = 0;
    const std::string marker = "\"<value>\"";
    Tree damaged = original;
    damaged[f.pointer] = "<value>";
    for (const std::string& value : cell ? beyondCell : beyondCoordinate) {
      std::string text = Dump(damaged);
      text.replace(text.find(marker), marker.size(), value);
      YG::SavesYG s;
      std::string error;
      std::vector<std::string> warnings;
      ASSERT_TRUE(YG::FromJson(text, s, &error, &warnings)) << text << "\n  " << error;
      YG::SavesYG want;
      ASSERT_TRUE(YG::FromJson(Dump(expected), want));
      EXPECT_EQ(s, want) << f.path << " = " << value;
      ASSERT_EQ(warnings.size(), 1u) << f.path << " = " << value;
      EXPECT_EQ(warnings[0].rfind(f.path + ": " + value + " is outside the world", 0), 0u) << warnings[0];
    }
    std::string edge = Dump(damaged);
    edge.replace(edge.find(marker), marker.size(), cell ? "-200000" : "-1.0e7");
    YG::SavesYG s;
    std::vector<std::string> warnings;
    ASSERT_TRUE(YG::FromJson(edge, s, nullptr, &warnings));
    EXPECT_TRUE(warnings.empty()) << f.path << ": " << warnings[0];
  }
  EXPECT_EQ(checked, 3 * 5 + 2) << "the player, a car, an item, a part and a scene object; one segment";
}

TEST(SaveTolerance, SaveFileLoadsSuchFilesAndLogsEachBadField) {
  const fs::path dir = fs::path(Engine::Paths::DataFolder()) / "tolerance";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "save.json").string();
  for (const Variant& v : Variants()) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << v.text;
    Engine::LogCapture log;
    const YG::SaveLoadResult r = YG::SaveFile::Load(path);
    ASSERT_EQ(r.status, YG::SaveLoadStatus::Loaded) << v.text << "\n  " << r.error;
    EXPECT_EQ(YG::ToJson(r.data), v.expected) << v.text;
    ASSERT_EQ(log.Lines().size(), v.path.empty() ? 0u : 1u) << v.text;
    if (!v.path.empty()) {
      EXPECT_EQ(log.CountLevel(Engine::LogLevel::Warning), 1);
      EXPECT_EQ(log.Lines()[0].text.rfind("[SaveFile] save.json: " + v.path + ": ", 0), 0u) << log.Lines()[0].text;
    }
  }
  EXPECT_FALSE(fs::exists(path + ".broken")) << "nothing was moved aside";
}

TEST(SaveTolerance, WarningsNameTheFieldAndItsPlace) {
  YG::SavesYG s;
  std::vector<std::string> warnings;
  ASSERT_TRUE(
      YG::FromJson("{\"Session\":{\"HasSave\":true,\n\"Cars\":[{},{\"Data\":{\"Fuel\":\"full\"}}],"
                   "\"CharacterObject\":{\"VehicleId\":7,\"Health\":50}}}",
                   s, nullptr, &warnings));
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0],
            "Session.Cars[1].Data.Fuel: expected a number, got a string (line 2, column 28); "
            "the fresh value is used");
  EXPECT_EQ(warnings[1].rfind("Session.CharacterObject.VehicleId: expected a string, got a number", 0), 0u);
  EXPECT_TRUE(s.Session.HasSave);
  EXPECT_EQ(s.Session.Cars.size(), 2u);
  EXPECT_EQ(s.Session.CharacterObject.Health, 50.0f) << "the rest of the record is read";

  // A file full of bad fields keeps its log short.
  std::string many = R"({"Session":{"Segments":[)";
  for (int i = 0; i < 500; ++i) many += std::string(i ? "," : "") + R"({"ID":1})";
  many += "]}}";
  ASSERT_TRUE(YG::FromJson(many, s, nullptr, &warnings));
  EXPECT_EQ(s.Session.Segments.size(), 500u);
  ASSERT_EQ(warnings.size(), 101u);
  EXPECT_EQ(warnings.back(), "and 400 more fields like these");
}

// Refusals must come before the memory is spent: a file of empty records
// costs far more memory than text, and nesting has a fixed limit.
TEST(SaveTolerance, FilesBeyondTheLimitsAreRefused) {
  YG::SavesYG s;
  std::string error;

  std::string oversized = R"({"Sensitivity":2})";
  oversized.resize(YG::kMaxSaveBytes + 1, ' ');
  EXPECT_FALSE(YG::FromJson(oversized, s, &error));
  EXPECT_NE(error.find("more than the 16 MB a save may have"), std::string::npos) << error;
  oversized.resize(YG::kMaxSaveBytes);
  EXPECT_TRUE(YG::FromJson(oversized, s, &error)) << error;
  EXPECT_EQ(s.Sensitivity, 2.0f);

  // Just under the size limit, nothing but empty records.
  for (const char* list : {"Items", "Segments", "Cars"}) {
    std::string empties = std::string(R"({"Session":{")") + list + R"(":[{})";
    empties.reserve(YG::kMaxSaveBytes);
    while (empties.size() + 8 < YG::kMaxSaveBytes) empties += ",{}";
    empties += "]}}";
    EXPECT_FALSE(YG::FromJson(empties, s, &error)) << list;
    EXPECT_NE(error.find("more records than a save may hold at Session."), std::string::npos) << error;
  }

  // A value the reader skips (unknown, or of the wrong type) may nest 64 levels of objects and arrays.
  auto nested = [](int levels) {
    std::string v;
    for (int i = 0; i < levels; ++i) v += i % 2 ? R"({"a":)" : "[";
    v += "0";
    for (int i = levels - 1; i >= 0; --i) v += i % 2 ? "}" : "]";
    return v;
  };
  for (const std::string& prefix :
       {std::string(R"({"Future":)"), std::string(R"({"Session":{"Cars":[{"Data":{"ObjectData":{"Position":{"x":)")}) {
    const std::string suffix = prefix.size() > 20 ? "}}}}]}}" : "}";
    EXPECT_TRUE(YG::FromJson(prefix + nested(64) + suffix, s, &error)) << error;
    EXPECT_FALSE(YG::FromJson(prefix + nested(65) + suffix, s, &error));
    EXPECT_NE(error.find("nested too deeply at " +
                         std::string(prefix.size() > 20 ? "Session.Cars[0].Data.ObjectData.Position.x" : "Future")),
              std::string::npos)
        << error;
  }
  EXPECT_FALSE(YG::FromJson(R"({"Future":)" + std::string(5000000, '[') + std::string(5000000, ']') + "}", s, &error));
}

// A session far longer than any real one still reads: the limits sit well above it.
TEST(SaveTolerance, ALongRealSessionIsWithinTheLimits) {
  const YG::SavesYG big = SaveFixtures::Large(40000, 4000, 2000);
  const std::string text = YG::ToJson(big);
  ASSERT_GT(text.size(), 7000000u);
  YG::SavesYG s;
  std::string error;
  ASSERT_TRUE(YG::FromJson(text, s, &error)) << error;
  EXPECT_EQ(s, big);
}

TEST(SaveTolerance, AnOversizedFileIsMovedAsideUnread) {
  const fs::path dir = fs::path(Engine::Paths::DataFolder()) / "oversized";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "save.json").string();
  {
    std::ofstream f(path, std::ios::binary);
    f << R"({"Sensitivity":2})";
  }
  fs::resize_file(path, 50u * 1024 * 1024);  // sparse: 50 MB without writing them
  Engine::LogCapture log;
  const YG::SaveLoadResult r = YG::SaveFile::Load(path);
  EXPECT_EQ(r.status, YG::SaveLoadStatus::Broken);
  EXPECT_EQ(r.data, YG::SavesYG{});
  EXPECT_NE(r.error.find("52428800 bytes, more than the 16 MB a save may have"), std::string::npos) << r.error;
  EXPECT_EQ(r.movedTo, path + ".broken");
  EXPECT_EQ(fs::file_size(path + ".broken"), 50u * 1024 * 1024);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(log.CountLevel(Engine::LogLevel::Warning), 1);
}

}  // namespace
