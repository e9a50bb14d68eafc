// The shipped word table: it reads cleanly and every key the game asks for has all four texts.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/localization/LangContainer.h"

using namespace Rustwind;

TEST(WordTable, EveryKeyTheGameAsksForHasAllFourTexts) {
  Engine::Runtime runtime;
  Engine::LogCapture log;
  auto table = LangContainer::LoadAsset("localization/words.json");
  table->CacheWords();
  // Lines of every level are counted, because a duplicate key is logged only as Info and a count
  // of errors would miss it.
  EXPECT_EQ(log.Lines().size(), 0u) << "no read errors and no duplicate keys";
  // With an empty dictionary the last loop would check nothing and pass.
  ASSERT_GT(table->Dictionary().size(), 0u);

  // "pickup" and "Pickup" normalise to the same key, so both spellings lead to one row.
  for (const char* key :
       {"ammo", "distance", "drop", "fire", "use",    "fuel",   "fuelFrom", "gameOver",    "go_food", "go_killed",
        "hold", "interact", "kmh",  "m",    "pickup", "Pickup", "place",    "sensitivity", "speed",   "trip"}) {
    auto it = table->Dictionary().find(LangContainer::NormalizeKey(key));
    // ASSERT ends the test here, since the next line reads through the iterator and must not do so
    // at end().
    ASSERT_NE(it, table->Dictionary().end()) << key;
    const LocalizationWord& w = it->second;
    EXPECT_FALSE(w.RusValue.empty() || w.EngValue.empty() || w.IsValue.empty() || w.JaValue.empty()) << key;
  }
  for (const auto& [key, w] : table->Dictionary())
    EXPECT_FALSE(w.RusValue.empty() || w.EngValue.empty() || w.IsValue.empty() || w.JaValue.empty()) << key;
}

TEST(WordTable, BrokenTextIsRefusedWithAReason) {
  LangContainer t;
  std::string error;
  EXPECT_FALSE(t.ReadJson("{\"words\": [", &error));
  EXPECT_FALSE(error.empty());
  // A comment line before the object is accepted, and the bare 5 in the list is skipped without
  // failing the read, which leaves one word.
  EXPECT_TRUE(t.ReadJson("// comment\n{\"words\": [{\"key\": \"a\", \"en\": \"A\"}, 5]}", &error));
  ASSERT_EQ(t._localizationWords.size(), 1u);
  EXPECT_EQ(t._localizationWords[0].EngValue, "A");
  EXPECT_EQ(t._localizationWords[0].RusValue, "") << "a missing cell reads as empty";
}

TEST(WordTable, MissingTableLogsOnceAndTranslatesNothing) {
  Engine::Runtime runtime;
  Engine::LogCapture log;
  auto table = LangContainer::LoadAsset("localization/no-such-table.json");
  // A failed load still returns a table that can be used. It is just empty, so callers need no
  // null check.
  table->CacheWords();
  EXPECT_TRUE(table->Dictionary().empty());
  // Asking for the same missing file again must not add a second error.
  LangContainer::LoadAsset("localization/no-such-table.json");
  EXPECT_EQ(log.CountLevel(Engine::LogLevel::Error), 1) << "one report for the missing file";
}
