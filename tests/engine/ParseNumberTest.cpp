// The number parser against the standard library's from_chars on this desktop:
// the same value to the bit, the same end and the same error, for edge cases,
// generated numbers and garbage.
#include "engine/core/ParseNumber.h"
#include "engine/core/TypeInfo.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

template <class T>
bool SameBits(T a, T b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Both parsers on `text`; a failure message naming the input, or empty.
template <class T>
std::string Differ(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  const T sentinel = T(-12345.5);
  T mine = sentinel, theirs = sentinel;
  const auto a = Engine::ParseNumber(first, last, mine);
  const auto b = std::from_chars(first, last, theirs);
  if (a.ec == b.ec && a.ptr == b.ptr && SameBits(mine, theirs)) return {};
  char buf[200];
  std::snprintf(buf, sizeof buf, " -> mine %.17g ec %d end %d, from_chars %.17g ec %d end %d",
                static_cast<double>(mine), static_cast<int>(a.ec), static_cast<int>(a.ptr - first),
                static_cast<double>(theirs), static_cast<int>(b.ec), static_cast<int>(b.ptr - first));
  return "'" + text + "'" + buf;
}

void ExpectBothAgree(const std::string& text) {
  EXPECT_EQ(Differ<float>(text), "");
  EXPECT_EQ(Differ<double>(text), "");
}

TEST(ParseNumber, EdgeCasesMatchFromChars) {
  const char* cases[] = {
      // plain and signed
      "0",
      "-0",
      "0.0",
      "-0.0",
      "1",
      "-1",
      "+1",
      "--1",
      "-",
      "",
      ".",
      "-.",
      ".5",
      "5.",
      "-.5e1",
      "00012.50",
      // exponents, complete or not
      "1e5",
      "1E5",
      "1e+5",
      "1e-5",
      "1e",
      "1e+",
      "1e-",
      "1ex",
      "1e5.5",
      "1.e3",
      ".e3",
      "e3",
      "1e0000000000000000003",
      // overflow and underflow at the limits of float and double
      "3.4028234e38",
      "3.40282346638528859811704183484516925440e+38",
      "3.4028235e38",
      "3.40282357e38",
      "3.4028236e38",
      "1e39",
      "-1e39",
      "1.7976931348623157e308",
      "1.7976931348623159e308",
      "1e309",
      "1e99999999999",
      "1e-99999999999",
      "-1e-99999999999",
      // subnormals and the rounding to zero below them
      "1e-45",
      "1.4e-45",
      "7e-46",
      "7.006492321624085e-46",
      "7.006492321624086e-46",
      "8e-46",
      "1e-46",
      "1.17549435e-38",
      "1.1754942e-38",
      "4.9406564584124654e-324",
      "2.4703282292062327e-324",
      "2.4703282292062328e-324",
      "2.2250738585072011e-308",
      "2.2250738585072014e-308",
      // halfway between two floats: ties to even, and a digit far out breaks the tie
      "16777217",
      "16777219",
      "16777217.000000000000000000000000000000000000000001",
      "0.1",
      "0.2",
      "0.3",
      "9007199254740993",
      "9007199254740993.0000000000000000000000000001",
      // not numbers, or numbers with trailing text
      "inf",
      "-inf",
      "INF",
      "Infinity",
      "infinit",
      "nan",
      "-nan",
      "NaN(123abc_)",
      "nan(",
      "nan(-)",
      "0x1p3",
      "0X10",
      " 1",
      "1 ",
      "1,5",
      "12abc",
      "1..2",
      "\xd9\xa1",
      "1e5e5",
      "0.000000000000000000000000000000000000000000000000001e50",
  };
  for (const char* c : cases) ExpectBothAgree(c);

  // Long inputs: more digits than the parser keeps exactly, long zero runs.
  ExpectBothAgree("1" + std::string(900, '0') + "e-900");
  ExpectBothAgree("0." + std::string(400, '0') + "1e400");
  ExpectBothAgree("1." + std::string(850, '0') + "1");
  ExpectBothAgree(std::string(1000, '9') + "e-1000");
  ExpectBothAgree("4.9406564584124654417656879286822137236505980e-324" + std::string(800, '0') + "1");
}

// Exact decimal text of a value that lies halfway between two neighbours.
std::string Exact(long double v) {
  char buf[1200];
  std::snprintf(buf, sizeof buf, "%.900Le", v);
  std::string s = buf;
  const size_t e = s.find('e');
  size_t end = e;
  while (end > 0 && s[end - 1] == '0') --end;
  return s.substr(0, end) + s.substr(e);
}

TEST(ParseNumber, GeneratedNumbersMatchFromChars) {
  std::mt19937_64 rng(20);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int i = 0; i < 6000; ++i) {
    // Random digits, point and exponent across and beyond both ranges.
    std::string s;
    if (rng() % 4 == 0) s += '-';
    const int n = 1 + static_cast<int>(rng() % 30);
    const int point = static_cast<int>(rng() % (n + 1));
    for (int k = 0; k < n; ++k) {
      if (k == point) s += '.';
      s += static_cast<char>('0' + digit(rng));
    }
    if (rng() % 3) s += "e" + std::to_string(static_cast<int>(rng() % 760) - 380);
    ASSERT_EQ(Differ<float>(s), "");
    ASSERT_EQ(Differ<double>(s), "");

    // Random floats and doubles written shortest, with 17 digits, and their
    // halfway points exactly, a hair above and a hair below.
    uint32_t fb = static_cast<uint32_t>(rng());
    float f;
    std::memcpy(&f, &fb, sizeof f);
    uint64_t db = rng();
    double d;
    std::memcpy(&d, &db, sizeof d);
    char buf[64];
    if (std::isfinite(f)) {
      auto r = std::to_chars(buf, buf + sizeof buf, f);
      ASSERT_EQ(Differ<float>(std::string(buf, r.ptr)), "");
      std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
      ASSERT_EQ(Differ<float>(buf), "");
      const float next = std::nextafter(f, std::numeric_limits<float>::infinity());
      if (std::isfinite(next)) {
        const std::string half = Exact((static_cast<long double>(f) + next) / 2);
        ASSERT_EQ(Differ<float>(half), "");
        const size_t e = half.find('e');
        ASSERT_EQ(Differ<float>(half.substr(0, e) + "0000000000001" + half.substr(e)), "");
        ASSERT_EQ(Differ<float>(Exact((static_cast<long double>(f) + next) / 2 - 1e-60L * std::fabs(f))), "");
      }
    }
    if (std::isfinite(d)) {
      auto r = std::to_chars(buf, buf + sizeof buf, d);
      ASSERT_EQ(Differ<double>(std::string(buf, r.ptr)), "");
      const double next = std::nextafter(d, std::numeric_limits<double>::infinity());
      if (std::isfinite(next) && i % 4 == 0) {
        const std::string half = Exact((static_cast<long double>(d) + next) / 2);
        ASSERT_EQ(Differ<double>(half), "");
        const size_t e = half.find('e');
        ASSERT_EQ(Differ<double>(half.substr(0, e) + "0000000000001" + half.substr(e)), "");
      }
    }
  }
}

TEST(ParseNumber, GarbageMatchesFromChars) {
  std::mt19937_64 rng(7);
  const char alphabet[] = "0123456789000..--++eeEExXpPiInNfFaAty() \t";
  for (int i = 0; i < 60000; ++i) {
    std::string s;
    const int n = static_cast<int>(rng() % 14);
    for (int k = 0; k < n; ++k) s += alphabet[rng() % (sizeof alphabet - 1)];
    ASSERT_EQ(Differ<float>(s), "");
    ASSERT_EQ(Differ<double>(s), "");
  }
}

TEST(ParseNumber, WholeFiniteTakesOnlyOneWholeNumber) {
  struct Case {
    const char* text;
    bool ok;
    float value;
  } cases[] = {
      {"1.5", true, 1.5f}, {"+2", true, 2.0f}, {"-0.25", true, -0.25f}, {"1e3", true, 1000.0f}, {"", false, 0},
      {"+", false, 0},     {"++1", false, 0},  {"1.5x", false, 0},      {" 1", false, 0},       {"inf", false, 0},
      {"nan", false, 0},   {"1e39", false, 0}, {"1e-46", false, 0},     {"-1e-46", false, 0},   {"0x10", false, 0},
  };
  for (const Case& c : cases) {
    float out = 7.0f;
    EXPECT_EQ(Engine::ParseWholeFinite(c.text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.value : 7.0f) << c.text;
  }
}

// Content writes a float as the double of its shortest decimal form: the same
// double as the standard library's shortest to_chars read back.
TEST(ParseNumber, ContentFloatsWriteAsBefore) {
  std::mt19937 rng(3);
  for (int i = 0; i < 200000; ++i) {
    const uint32_t bits = i < 1000 ? static_cast<uint32_t>(i) : static_cast<uint32_t>(rng());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isfinite(f)) continue;
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    double before = 0;
    std::from_chars(buf, r.ptr, before);
    const double now = Engine::ContentValue::FloatJson(f).get<double>();
    ASSERT_TRUE(SameBits(now, before)) << std::string(buf, r.ptr);
  }
  EXPECT_EQ(Engine::ContentValue::FloatJson(0.1f).dump(), "0.1");
  EXPECT_EQ(Engine::ContentValue::FloatJson(-0.0f).dump(), "-0.0");
}

}  // namespace
