// Field values read from and written to their content form.
#include <gtest/gtest.h>

#include "tests/content/ContentTestTypes.h"

namespace ContentTest {
namespace {

// Several defaults are distinctive, such as count 1 and ratio 0.25, so a failed read that wrote a
// zero would be noticed.
struct Sample {
  int count = 1;
  unsigned small = 0;
  float ratio = 0.25f;
  bool on = false;
  Gear gear = Gear::Park;
  Color color{0, 0, 0, 1};
  Quat rot = Math::Identity();
  Vec3 pos{0.0f};
  std::vector<float> list;
  Curve inner;
  static void Reflect(FieldList<Sample>& f) {
    f.Add("count", &Sample::count).Add("small", &Sample::small).Add("ratio", &Sample::ratio).Add("on", &Sample::on);
    f.Add("gear", &Sample::gear).Add("color", &Sample::color).Add("rot", &Sample::rot).Add("pos", &Sample::pos);
    f.Add("list", &Sample::list).Add("inner", &Sample::inner);
  }
};

// Collects errors with their paths; no objects or assets to resolve.
class RecordingContext final : public ContentReadContext {
 public:
  std::vector<std::string> errors;
  // The path is empty at the top level, so an unknown key there is recorded as ": unknown field
  // ...", with nothing before the colon.
  void Error(std::string_view m) override { errors.push_back(path_ + ": " + std::string(m)); }
  // Remembers the length before appending, since segments vary in length. Pushing ".list" and then
  // "[1]" stores marks 0 and 5 and gives ".list[1]"; one pop cuts back to ".list". The text is
  // appended as it comes, so dots and brackets belong to the caller.
  void PushPath(std::string_view s) override {
    marks_.push_back(path_.size());
    path_ += s;
  }
  void PopPath() override {
    // Each pop needs a push before it, as back() on an empty vector is undefined.
    path_.resize(marks_.back());
    marks_.pop_back();
  }
  // Sample has no reference or asset fields, so nothing these tests read depends on the null
  // results.
  void* ResolveRef(std::string_view, const std::type_info&, void* (*)(Object*)) override { return nullptr; }
  const void* LoadPlainAsset(std::string_view, const std::type_info&, PlainAssetLoader) override { return nullptr; }

 private:
  std::string path_;
  std::vector<size_t> marks_;
};

// The writing counterpart: a reference or asset would come out as JSON null, but Sample contains
// neither.
class NoPaths final : public ContentWriteContext {
 public:
  nlohmann::json RefPath(const Object*) override { return nullptr; }
  nlohmann::json AssetPath(const void*) override { return nullptr; }
};

// Table-driven: each row reads one small object into a fresh Sample, compares the full error text
// with its path, and then checks the value left behind.
TEST(ContentFieldValues, ReadsValidFormsAndReportsIllTypedOnesAtTheirPath) {
  struct Case {
    const char* json;
    const char* error;  // "" when the value reads
    // Runs for failing rows too, which is how they prove that a bad value left the default alone.
    std::function<bool(const Sample&)> check;
  };
  // The range rows sit just outside the types: 3000000000 is above the int limit of 2147483647,
  // and 1e39 is above the largest float, about 3.4e38. For rot, three numbers are Euler degrees
  // and four a quaternion, where [0, 0, 0, 2] must count as no rotation despite its length of 2.
  // In "#ff000080" the last pair is alpha, 0x80 = 128 of 255.
  const Case cases[] = {
      {R"({"count": -3})", "", [](const Sample& s) { return s.count == -3; }},
      {R"({"count": 2.5})", ".count: expected an integer, got 2.5", [](const Sample& s) { return s.count == 1; }},
      {R"({"count": 3000000000})", ".count: integer 3000000000 is out of range",
       [](const Sample& s) { return s.count == 1; }},
      {R"({"small": -1})", ".small: integer -1 is out of range", [](const Sample& s) { return s.small == 0; }},
      {R"({"ratio": 2})", "", [](const Sample& s) { return s.ratio == 2.0f; }},
      {R"({"ratio": 1e39})", ".ratio: number 1e+39 is out of range", [](const Sample& s) { return s.ratio == 0.25f; }},
      {R"({"pos": [0, 1e39, 0]})", ".pos: expected an array of 3 numbers, got [0,1e+39,0]",
       [](const Sample& s) { return s.pos == Vec3(0.0f); }},
      {R"({"ratio": "x"})", ".ratio: expected a number, got \"x\"", [](const Sample& s) { return s.ratio == 0.25f; }},
      {R"({"on": 1})", ".on: expected true or false, got 1", [](const Sample& s) { return !s.on; }},
      {R"({"gear": "Reverse"})", "", [](const Sample& s) { return s.gear == Gear::Reverse; }},
      {R"({"gear": 2})", "", [](const Sample& s) { return s.gear == Gear::Drive; }},
      {R"({"gear": "Turbo"})", ".gear: unknown Gear name \"Turbo\"",
       [](const Sample& s) { return s.gear == Gear::Park; }},
      {R"({"gear": 9})", ".gear: expected a Gear name, got 9", [](const Sample& s) { return s.gear == Gear::Park; }},
      {R"({"color": "#ff000080"})", "", [](const Sample& s) { return s.color == Color(1, 0, 0, 128 / 255.0f); }},
      {R"({"color": "#ff00"})", ".color: expected an array of 4 numbers or \"#RRGGBB\", got \"#ff00\"",
       [](const Sample& s) { return s.color == Color(0, 0, 0, 1); }},
      {R"({"rot": [0, 90, 0]})", "", [](const Sample& s) { return Math::Angle(s.rot, Math::Euler(0, 90, 0)) < 1e-3f; }},
      {R"({"rot": [0, 0, 0, 2]})", "", [](const Sample& s) { return Math::Angle(s.rot, Math::Identity()) < 1e-3f; }},
      {R"({"pos": [1, 2]})", ".pos: expected an array of 3 numbers, got [1,2]",
       [](const Sample& s) { return s.pos == Vec3(0.0f); }},
      {R"({"list": [1, "a", 3]})", ".list[1]: expected a number, got \"a\"",
       [](const Sample& s) {
         // The bad element stays as 0 in its slot, and reading goes on to the 3 after it.
         return s.list == std::vector<float>{1, 0, 3};
       }},
      {R"({"inner": {"extremum": 2, "bogus": 1}})", ".inner: unknown field \"bogus\"",
       [](const Sample& s) { return s.inner.extremum == 2.0f && s.inner.asymptote == 0.5f; }},
      {R"({"inner": 5})", ".inner: expected an object, got 5",
       [](const Sample& s) { return s.inner.extremum == 1.0f; }},
      {R"({"missing": 5})", ": unknown field \"missing\"", [](const Sample& s) { return s.count == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // A new sample and context for each row, so neither values nor errors carry over from the
    // previous one.
    Sample s;
    RecordingContext ctx;
    FieldTraits<Sample>::Read(s, nlohmann::json::parse(c.json), ctx);
    if (*c.error) {
      // A failed assertion leaves the whole test, so later rows do not run; it also protects the
      // index below.
      ASSERT_EQ(ctx.errors.size(), 1u);
      EXPECT_EQ(ctx.errors[0], c.error);
    } else {
      // The message after << is evaluated only when the check fails, and then errors[0] exists.
      EXPECT_TRUE(ctx.errors.empty()) << ctx.errors[0];
    }
    EXPECT_TRUE(c.check(s));
  }
}

// Checks the written form first and then reads the same JSON back, so a change to either direction
// shows up.
TEST(ContentFieldValues, WritesReadableFormsThatReadBack) {
  Sample s;
  s.ratio = 0.1f;
  s.gear = Gear::Drive;
  s.rot = Math::Euler(10, 20, 30);
  s.color = Color(0.5f, 0.25f, 1, 1);
  s.list = {0.3f, 2};
  NoPaths w;
  const nlohmann::json j = FieldTraits<Sample>::Write(s, w);
  EXPECT_EQ(j["ratio"].dump(), "0.1");  // shortest float form, not 0.10000000149...
  EXPECT_EQ(j["gear"], "Drive");
  EXPECT_EQ(j["color"].dump(), "[0.5,0.25,1.0,1.0]");
  // Asserted first, because indexing past the end of a const JSON array is not checked.
  ASSERT_EQ(j["rot"].size(), 3u);  // Euler degrees
  EXPECT_NEAR(j["rot"][0].get<float>(), 10, 1e-3);
  EXPECT_NEAR(j["rot"][1].get<float>(), 20, 1e-3);
  EXPECT_NEAR(j["rot"][2].get<float>(), 30, 1e-3);

  Sample back;
  RecordingContext ctx;
  // Read must return true here, meaning that its own output was accepted in full.
  ASSERT_TRUE(FieldTraits<Sample>::Read(back, j, ctx));
  // Exact comparison is intended: the number written as 0.1 must round to the same float again.
  EXPECT_EQ(back.ratio, s.ratio);
  EXPECT_EQ(back.gear, s.gear);
  EXPECT_EQ(back.color, s.color);
  EXPECT_EQ(back.list, s.list);
  // Compared by angle, not by component: the trip through Euler degrees rounds, and a quaternion
  // and its negative are the same rotation.
  EXPECT_LT(Math::Angle(back.rot, s.rot), 1e-3f);
}

}  // namespace
}  // namespace ContentTest
