// Keys in any script compare in upper case by the Unicode character data,
// whatever the language setting: no table of our own, no locale rules.
#include <gtest/gtest.h>

#include "game/localization/LangContainer.h"

using namespace Rustwind;

TEST(KeyCase, UpperCaseUsesTheSimpleUnicodeMapping) {
  const struct {
    const char* key;
    const char* upper;
  } cases[] = {
      {"fuelFrom", "FUELFROM"},
      {"топливо Ёж", "ТОПЛИВО ЁЖ"},                    // Cyrillic
      {"café élan ñandú øre", "CAFÉ ÉLAN ÑANDÚ ØRE"},  // accented Latin
      {"ΣΟΦΊΑ σοφία ς", "ΣΟΦΊΑ ΣΟΦΊΑ Σ"},              // Greek, final sigma too
      // One code point to one, never the full mapping that lengthens text:
      // the sharp s takes the capital sharp s (utf8proc's mapping), so
      // "straße" is the key "STRAẞE" and not "STRASSE".
      {"straße", "STRAẞE"},
      {"ﬁx", "ﬁX"},  // a ligature with no single capital stays
      // No Turkish rules: dotless ı and i both upper-case to I; İ is upper case already.
      {"ılık", "ILIK"},
      {"iİı", "IİI"},
      {"ǆ", "Ǆ"},  // a digraph takes its upper-case form, not its title case
      {"ɐ", "Ɐ"},  // the upper case takes more bytes than the lower case
      {"日本 123 _-{n}", "日本 123 _-{N}"},
      {"a\xff"
       "b\xc3",
       "A\xff"
       "B\xc3"},  // bytes that are not UTF-8 stay
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LangContainer::UpperCase(c.key), c.upper) << c.key;
}

TEST(KeyCase, NonAsciiKeysMatchInAnyCaseAndWithoutSpaces) {
  LangContainer t;
  t._localizationWords = {
      {"Топливо", "топливо", "fuel", "", ""},  {"straße", "улица", "street", "", ""},
      {"STRASSE", "шоссе", "highway", "", ""}, {"Kılavuz", "", "guide", "", ""},
      {"CAFÉ", "", "coffee", "", ""},
  };
  t.CacheWords();
  auto english = [&](const char* key) {
    auto it = t.Dictionary().find(LangContainer::NormalizeKey(key));
    return it == t.Dictionary().end() ? std::string("<missing>") : it->second.EngValue;
  };
  EXPECT_EQ(t.Dictionary().size(), 5u) << "ß and SS are different keys";
  const struct {
    const char* key;
    const char* text;
  } cases[] = {
      {"ТОПЛИВО", "fuel"},    {"топ ливо", "fuel"}, {"Straße", "street"},  {"STRAẞE", "street"},
      {"strasse", "highway"}, {"KILAVUZ", "guide"}, {"kılavuz", "guide"},  {"kilavuz", "guide"},
      {"café", "coffee"},     {"Ca fé", "coffee"},  {"cafe", "<missing>"},
  };
  for (const auto& c : cases) EXPECT_EQ(english(c.key), c.text) << c.key;
}
