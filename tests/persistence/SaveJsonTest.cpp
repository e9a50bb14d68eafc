// The save document's text form: exact key order, number forms, tolerant
// reading and the errors a reader must report.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "SaveFixtures.h"
#include "game/persistence/SaveJson.h"
#include "game/persistence/SaveJsonTree.h"

namespace {

using SaveFixtures::OneOfEach;
using SaveFixtures::Pose;

// A refused text is recorded as a failure but does not stop the test; the caller then goes on with
// the fresh save that a failed read leaves.
YG::SavesYG Read(const std::string& text) {
  YG::SavesYG s;
  std::string error;
  EXPECT_TRUE(YG::FromJson(text, s, &error)) << error << "\n" << text;
  return s;
}

// The reference text for the writer. An indent of -1 puts it on one line, false leaves non-ASCII
// characters unescaped, and replace swaps broken UTF-8 for the replacement character where the
// default would throw.
std::string TreeText(const YG::SavesYG& s) {
  return YG::ToJsonTree(s).dump(-1, ' ', false, YG::SaveJsonTree::error_handler_t::replace);
}

// This also pins the fresh values: Sensitivity starts at 1.0, while the other numbers are zero,
// the rotation's w included. Changing a default in the structs breaks this test.
TEST(SaveJson, FreshSaveHasEveryFieldInOrder) {
  EXPECT_EQ(
      YG::ToJson(YG::SavesYG{}),
      R"({"Sensitivity":1.0,"Session":{"HasSave":false,"CharacterObject":{"ObjectData":{"Position":{"x":0.0,"y":0.0,"z":0.0},)"
      R"("Rotation":{"x":0.0,"y":0.0,"z":0.0,"w":0.0}},"Yaw":0.0,"Pitch":0.0,"Stamina":0.0,"Food":0.0,"Health":0.0,)"
      R"("VehicleId":"","IsInCar":false},"Cars":[],"Items":[],"CarParts":[],"RObjects":[],"Segments":[],"TimeOfDay":0.0}})");
}

// Key spelling and order differ between records and must stay so: cars use "UniqueId" but items
// "UniqueID", and RObjects start with ObjectData where items start with ID. Segment positions are
// integers, so they get no ".0".
TEST(SaveJson, EveryRecordIsWrittenWithItsKeysInFieldOrder) {
  EXPECT_EQ(
      YG::ToJson(OneOfEach()),
      R"({"Sensitivity":0.75,"Session":{"HasSave":true,)"
      R"("CharacterObject":{"ObjectData":{"Position":{"x":1.5,"y":0.25,"z":-40.0},"Rotation":{"x":0.0,"y":0.0,"z":0.0,"w":1.0}},)"
      R"("Yaw":90.0,"Pitch":-12.5,"Stamina":55.0,"Food":80.0,"Health":100.0,"VehicleId":"car-1","IsInCar":true},)"
      R"("Cars":[{"UniqueId":"car-1","PrefabId":"Pickup","Data":{"ObjectData":{"Position":{"x":2.0,"y":0.0,"z":3.0},)"
      R"("Rotation":{"x":0.0,"y":0.0,"z":0.0,"w":1.0}},"Fuel":12.5}}],)"
      R"("Items":[{"ID":"Canister","ObjectData":{"Position":{"x":4.0,"y":1.0,"z":5.0},"Rotation":{"x":0.0,"y":0.0,"z":0.0,"w":1.0}},)"
      R"("SaveOnlyPos":true,"UniqueID":"can-7"}],)"
      R"("CarParts":[{"ID":"WheelFL","AttachedID":"SlotFL","Placed":true,)"
      R"("ObjectData":{"Position":{"x":6.0,"y":0.0,"z":7.0},"Rotation":{"x":0.0,"y":0.5,"z":0.0,"w":0.5}}}],)"
      R"("RObjects":[{"ObjectData":{"Position":{"x":8.0,"y":0.0,"z":9.0},"Rotation":{"x":0.0,"y":0.0,"z":0.0,"w":1.0}},)"
      R"("UniqueID":"crate-2","SaveOnlyPos":true}],)"
      R"("Segments":[{"ID":"Road","Position":{"x":0,"y":-3}}],"TimeOfDay":13.25}})");
}

TEST(SaveJson, WrittenSaveReadsBackFieldForField) {
  for (const YG::SavesYG& original : {YG::SavesYG{}, OneOfEach(), SaveFixtures::Large(50, 20, 10)}) {
    const std::string text = YG::ToJson(original);
    const YG::SavesYG back = Read(text);
    EXPECT_EQ(back, original);
    // Comparing the texts as well catches what float equality cannot: -0.0 and 0.0 compare equal
    // but are written differently.
    EXPECT_EQ(YG::ToJson(back), text);
  }
}

// Float texts: shortest form that reads back to the same 32-bit value.
TEST(SaveJson, FloatsReadBackToTheSameBits) {
  struct Case {
    float value;
    const char* text;
  };
  // Whole numbers get ".0" while in plain form: 123456 stays plain, but 1234567 turns into
  // 1.234567e+06. The smallest denormal is about 1.4e-45, yet "1e-45" is enough because no other
  // float is nearer. One third needs eight digits to read back exactly.
  const Case cases[] = {
      {-40.0f, "-40.0"},
      {0.1f, "0.1"},
      {-0.0f, "-0.0"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::lowest(), "-3.4028235e+38"},
      {std::numeric_limits<float>::min(), "1.1754944e-38"},
      {123456.0f, "123456.0"},
      {1234567.0f, "1.234567e+06"},
      {1e10f, "1e+10"},
      {1.0f / 3.0f, "0.33333334"},
      {0.0001f, "0.0001"},
  };
  for (const Case& c : cases) {
    YG::SavesYG s;
    s.Session.TimeOfDay = c.value;
    const std::string text = YG::ToJson(s);
    // TimeOfDay is the last key of the session, so the closing brace ends the match; without it
    // "0.1" would also be found in "0.12".
    EXPECT_NE(text.find(std::string("\"TimeOfDay\":") + c.text + "}"), std::string::npos) << text;
    // Bits are compared because -0.0f == 0.0f would hide a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(Read(text).Session.TimeOfDay), std::bit_cast<std::uint32_t>(c.value))
        << c.text;
  }

  // And any finite bit pattern at all.
  std::mt19937 rng(1234);
  for (int i = 0; i < 20000; ++i) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    // NaN and infinity are written as null and cannot come back. They are 1 in 256 bit patterns,
    // so about 78 of the 20000 draws are skipped.
    if (!std::isfinite(f)) continue;
    YG::SavesYG s;
    s.Sensitivity = f;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(Read(YG::ToJson(s)).Sensitivity), std::bit_cast<std::uint32_t>(f))
        << YG::ToJson(s).substr(0, 40);
  }
}

// The dedicated writer must give exactly the tree's text, also for escapes,
// non-ASCII and broken UTF-8 in strings and for non-finite floats.
TEST(SaveJson, WriterMatchesTheJsonTreeText) {
  std::mt19937 rng(99);
  // No piece begins with a UTF-8 continuation byte, so a cut-off sequence is never completed by
  // the piece that follows it and stays broken in the joined string.
  const char* pieces[] = {
      "a",    "Z9",   "\"",       "\\", "\n",     "\t", "\x01", "\x1f", "\x7f", "/", "é", "日本", "\xF0\x9F\x9A\x97",
      "\xff", "\xc3", "\xe6\x97", " ",  "(Clone)"};
  auto str = [&] {
    std::string s;
    for (int n = rng() % 5; n > 0; --n) s += pieces[rng() % std::size(pieces)];
    return s;
  };
  // Four kinds with equal odds: raw bit patterns, whole numbers from -1000 to 1000, infinity, and
  // thousandths below 100, so that 12345 gives 12.345. Raw bits alone would seldom give the
  // ordinary values that are written in plain form.
  auto num = [&]() -> float {
    switch (rng() % 4) {
      case 0: return std::bit_cast<float>(static_cast<std::uint32_t>(rng()));  // anything, NaN and infinity too
      case 1: return static_cast<float>(static_cast<int>(rng() % 2001) - 1000);
      case 2: return std::numeric_limits<float>::infinity();
      default: return static_cast<float>(rng() % 100000) / 1000.0f;
    }
  };
  // C++ does not fix the order in which these arguments are evaluated, so the same seed may give
  // other poses with another compiler. That does no harm, as both writers are given the same save.
  auto pose = [&] { return Pose(num(), num(), num(), num(), num(), num(), num()); };
  for (int round = 0; round < 200; ++round) {
    YG::SavesYG s;
    s.Sensitivity = num();
    YG::MSession& m = s.Session;
    m.HasSave = rng() % 2;
    m.CharacterObject = {pose(), num(), num(), num(), num(), num(), str(), rng() % 2 == 0};
    for (int n = rng() % 3; n > 0; --n) m.Cars.push_back({str(), str(), {pose(), num()}});
    for (int n = rng() % 3; n > 0; --n) m.Items.push_back({str(), pose(), rng() % 2 == 0, str()});
    for (int n = rng() % 3; n > 0; --n) m.CarParts.push_back({str(), str(), rng() % 2 == 0, pose()});
    for (int n = rng() % 3; n > 0; --n) m.RObjects.push_back({pose(), str(), rng() % 2 == 0});
    for (int n = rng() % 3; n > 0; --n)
      m.Segments.push_back({str(), {static_cast<int>(rng()), static_cast<int>(rng())}});
    m.TimeOfDay = num();
    // Nothing is read back here, since broken bytes and non-finite floats would not return as they
    // were.
    ASSERT_EQ(YG::ToJson(s), TreeText(s));
  }
  EXPECT_EQ(TreeText(SaveFixtures::Large()), YG::ToJson(SaveFixtures::Large()));
}

// A non-finite float has no JSON number: it is written as null and reads back
// as the fresh value instead of making the whole save unreadable.
TEST(SaveJson, NonFiniteFloatsDoNotSpoilTheSave) {
  YG::SavesYG s = OneOfEach();
  // Both fields hold non-zero values in OneOfEach, 0.25 and 12.5, so the zeros found after reading
  // must come from the null and not from the original data.
  s.Session.CharacterObject.ObjectData.Position.y = std::numeric_limits<float>::quiet_NaN();
  s.Session.Cars[0].Data.Fuel = std::numeric_limits<float>::infinity();
  const std::string text = YG::ToJson(s);
  EXPECT_NE(text.find(R"("x":1.5,"y":null,"z":-40.0)"), std::string::npos);
  EXPECT_NE(text.find(R"("Fuel":null)"), std::string::npos);
  const YG::SavesYG back = Read(text);
  EXPECT_EQ(back.Session.CharacterObject.ObjectData.Position, Engine::Vec3(1.5f, 0.0f, -40.0f));
  EXPECT_EQ(back.Session.Cars[0].Data.Fuel, 0.0f);
  EXPECT_EQ(back.Session.Items, s.Session.Items);
}

TEST(SaveJson, StringsSurviveEscapesAndUnicode) {
  YG::SavesYG s;
  // The NUL is appended as a single character because a literal with a NUL inside would be cut
  // there when turned into a string.
  s.Session.CharacterObject.VehicleId = std::string("q\"b\\s/\n\t\x01 é 日本 \xF0\x9F\x9A\x97 nul:") + '\0' + "end";
  const std::string text = YG::ToJson(s);
  EXPECT_NE(text.find(R"("VehicleId":"q\"b\\s/\n\t\u0001 é 日本 )"), std::string::npos) << text;
  EXPECT_EQ(Read(text).Session.CharacterObject.VehicleId, s.Session.CharacterObject.VehicleId);
  // Escapes a foreign writer may use read the same way.
  EXPECT_EQ(Read(R"({"Session":{"CharacterObject":{"VehicleId":"\u00e9\u65E5\ud83d\ude97\/\b\f\r"}}})")
                .Session.CharacterObject.VehicleId,
            "é日\xF0\x9F\x9A\x97/\b\f\r");
}

// Missing keys keep the fresh value, unknown keys of any shape are skipped,
// key order and whitespace do not matter, the last of repeated keys wins.
TEST(SaveJson, TolerantReadingRewritesExactly) {
  // The byte order mark comes before the white space. The tiny numbers test rounding near the
  // smallest float, about 1.4e-45: 7e-46 is just under half of it and gives 0.0, while
  // 0.000008e-40 is 8e-46, just over half, and gives 1e-45. The value -1e-400 vanishes but keeps
  // its sign as -0.0, and Food's exponent is too large for a 32-bit integer yet must still read as
  // 0.0.
  const std::string input =
      "\xEF\xBB\xBF {\n"
      R"( "Extra": {"deep": [1, -2.5e3, true, false, null, "s\"}", {"a": [[], {}]}]},
          "Session": {
            "TimeOfDay": 0.1,
            "Segments": [{"Position": {"y": -200000, "x": -7}, "ID": "Hill", "Note": "x"},
                         {"ID": "Flat"}],
            "CharacterObject": {"IsInCar": true, "Health": 3.4028235e38, "ObjectData": {"Rotation": {"w": -0.0}},
                                "Yaw": -1e-400, "Pitch": 7e-46, "Stamina": 0.000008e-40, "Food": 1e-10000000000000},
            "Cars": [{"Data": {"Fuel": 1E-45}, "Future": [1, 2]}],
            "Items": [],
            "HasSave": true
          },
          "Sensitivity": 2
        } )";
  const YG::SavesYG s = Read(input);
  EXPECT_EQ(
      YG::ToJson(s),
      R"({"Sensitivity":2.0,"Session":{"HasSave":true,"CharacterObject":{"ObjectData":{"Position":{"x":0.0,"y":0.0,"z":0.0},)"
      R"("Rotation":{"x":0.0,"y":0.0,"z":0.0,"w":-0.0}},"Yaw":-0.0,"Pitch":0.0,"Stamina":1e-45,"Food":0.0,)"
      R"("Health":3.4028235e+38,"VehicleId":"","IsInCar":true},)"
      R"("Cars":[{"UniqueId":"","PrefabId":"","Data":{"ObjectData":{"Position":{"x":0.0,"y":0.0,"z":0.0},)"
      R"("Rotation":{"x":0.0,"y":0.0,"z":0.0,"w":0.0}},"Fuel":1e-45}}],"Items":[],"CarParts":[],"RObjects":[],)"
      R"("Segments":[{"ID":"Hill","Position":{"x":-7,"y":-200000}},{"ID":"Flat","Position":{"x":0,"y":0}}],)"
      R"("TimeOfDay":0.1}})");

  // Nested unknown content is skipped up to the nesting limit.
  const std::string deep = R"({"Junk":)" + std::string(62, '[') + std::string(62, ']') + R"(,"Sensitivity":3})";
  // The 62 arrays inside the document's object make 63 open levels, and the key after them must
  // still be read.
  EXPECT_EQ(Read(deep).Sensitivity, 3.0f);
}

// A repeated key replaces what the earlier one gave, whatever its kind: a
// nested record is not merged with the earlier one.
TEST(SaveJson, RepeatedKeysReplaceTheEarlierValue) {
  // In the third case the second Session does not mention HasSave, so it must fall back to false;
  // keeping true would mean the two were merged. The Position case works alike: x = 1 and y = 2
  // are gone once the second Position gives only z.
  const struct {
    const char* text;
    const char* expectedSession;  // the session as the canonical writer gives it
  } cases[] = {
      {R"({"Session":{"TimeOfDay":1,"TimeOfDay":2}})", R"("TimeOfDay":2.0)"},
      {R"({"Session":{"Segments":[{"ID":"a"},{"ID":"b"}],"Segments":[{"ID":"c"}]}})",
       R"("Segments":[{"ID":"c","Position":{"x":0,"y":0}}])"},
      {R"({"Session":{"HasSave":true,"TimeOfDay":5},"Session":{"TimeOfDay":6}})",
       R"({"HasSave":false,"CharacterObject")"},
      {R"({"Session":{"CharacterObject":{"Yaw":9,"VehicleId":"car"},"CharacterObject":{"Pitch":3}}})",
       R"("Yaw":0.0,"Pitch":3.0,"Stamina":0.0,"Food":0.0,"Health":0.0,"VehicleId":"")"},
      {R"({"Session":{"Cars":[{"Data":{"ObjectData":{"Position":{"x":1,"y":2},"Position":{"z":3}}}}]}})",
       R"("Position":{"x":0.0,"y":0.0,"z":3.0})"},
      {R"({"Session":{"Segments":[{"Position":{"x":4},"Position":{"y":5}}]}})", R"("Position":{"x":0,"y":5})"},
  };
  for (const auto& c : cases) {
    const std::string text = YG::ToJson(Read(c.text));
    EXPECT_NE(text.find(c.expectedSession), std::string::npos) << c.text << "\n  gave: " << text;
  }
  // The table looks for a single piece of text per case, so this checks the other half of the
  // third one: the later TimeOfDay is the one kept.
  EXPECT_EQ(Read(R"({"Session":{"HasSave":true,"TimeOfDay":5},"Session":{"TimeOfDay":6}})").Session.TimeOfDay, 6.0f);
}

TEST(SaveJson, TextThatIsNoSaveIsRefusedWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Each reason is only a part of the message. "01" fails at the 1, because a number ends after a
  // leading zero and a comma or brace must follow. Paths count from zero, so Items[1] is the
  // second item. Content under unknown keys must be well formed although its value is dropped, and
  // a fault inside it is reported at the key that holds it.
  const Case cases[] = {
      {"", "empty"},
      {"   \n", "empty"},
      {"not json", "expected an object"},
      {"[]", "expected an object"},
      {"null", "expected an object"},
      {R"({"Sensitivity":1.0)", "unterminated object"},
      {R"({"Sensitivity":1.0}})", "after the document"},
      {R"({"Sensitivity":1.0,})", "expected a key"},
      {R"({"Sensitivity":01})", "expected ',' or '}'"},
      {R"({"Sensitivity":.5})", "expected a value"},
      {R"({"Sensitivity":NaN})", "expected a value"},
      {R"({"Sensitivity":nul})", "expected a value"},
      {R"({"Session":{"HasSave":tru}})", "expected a value at Session.HasSave"},
      {R"({"Session":{"Items":[{},{"ObjectData":{"Position":{"x":"0}}}]}})",
       "unterminated string at Session.Items[1].ObjectData.Position.x"},
      {R"({"Session":{"Cars":[{"Data":{"Fuel":-}}]}})", "expected a number at Session.Cars[0].Data.Fuel"},
      {R"({"Session":{"Segments":[{"Position":{"x":1.}}]}})",
       "expected a digit after '.' at Session.Segments[0].Position.x"},
      {R"({"Session":{"CharacterObject":{"VehicleId":"a\qb"}}})", "invalid escape"},
      {R"({"Session":{"CharacterObject":{"VehicleId":"\ud83d"}}})", "unpaired surrogate"},
      {"{\"Session\":{\"CharacterObject\":{\"VehicleId\":\"a\xff\"}}}", "invalid UTF-8"},
      {"{\"Session\":{\"CharacterObject\":{\"VehicleId\":\"a\nb\"}}}", "control character"},
      {R"({"Session":{"CharacterObject":{"VehicleId":"abc)", "unterminated string"},
      {R"({"Session":{"CharacterObject":{"VehicleId":[1,}}})", "expected a value at Session.CharacterObject.VehicleId"},
      {R"({"Unknown":[1,2,}], "Sensitivity":1})", "expected a value at Unknown"},
      {R"({"Unknown":[1 2]})", "expected ',' or ']'"},
      {R"({"Unknown":tru})", "expected a value"},
  };
  for (const Case& c : cases) {
    // Starts from a filled save, so equality with a fresh one afterwards proves that the failed
    // read reset it.
    YG::SavesYG out = OneOfEach();
    std::string error;
    EXPECT_FALSE(YG::FromJson(c.text, out, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << "\n  gave: " << error;
    EXPECT_NE(error.find("column"), std::string::npos) << error;
    EXPECT_EQ(out, YG::SavesYG{}) << "a failed read leaves a fresh save: " << c.text;
  }
}

// Damaged text (cut short, bytes changed, inserted or dropped) must never
// crash the reader, and whatever it accepts must be valid JSON that reads
// back the same after rewriting.
TEST(SaveJson, DamagedDocumentsAreHandledSafely) {
  const std::string good = YG::ToJson(OneOfEach());
  // Each proper prefix must fail, from the empty text at cut 0 to the document without its last
  // character, the brace that closes it.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    YG::SavesYG s;
    ASSERT_FALSE(YG::FromJson(std::string_view(good).substr(0, cut), s)) << "cut at " << cut;
  }
  std::mt19937 rng(7);
  const char alphabet[] = "{}[]:,\"\\-+.eE0123456789 tfnul\x01\xc3\xff";
  // Counts the documents that still read. If it stayed at zero, the checks after a successful read
  // would never have run.
  int accepted = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string text = good;
    for (int edits = 1 + rng() % 3; edits > 0; --edits) {
      // The remainder needs a non-empty text. At most three edits of up to eight characters remove
      // 24, far fewer than the document has.
      const size_t at = rng() % text.size();
      // The size is reduced by one to leave out the literal's closing NUL.
      const char c = alphabet[rng() % (sizeof alphabet - 1)];
      switch (rng() % 3) {
        case 0: text[at] = c; break;
        case 1: text.insert(text.begin() + static_cast<long>(at), c); break;
        default: text.erase(at, 1 + rng() % 8); break;
      }
    }
    YG::SavesYG s;
    std::string error;
    if (!YG::FromJson(text, s, &error)) {
      ASSERT_FALSE(error.empty());
      continue;
    }
    ++accepted;
    // A second parser judges the accepted text; with exceptions off it returns a discarded value
    // for invalid JSON.
    ASSERT_FALSE(YG::SaveJsonTree::parse(text, nullptr, false).is_discarded()) << "accepted invalid JSON: " << text;
    const std::string rewritten = YG::ToJson(s);
    // The comparison starts from the rewritten text, not the damaged one, which may hold unknown
    // keys or number forms that the writer never produces.
    ASSERT_EQ(YG::ToJson(Read(rewritten)), rewritten);
  }
  EXPECT_GT(accepted, 0) << "some damage hits only values and still reads";
}

}  // namespace
