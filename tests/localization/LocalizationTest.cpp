// Key translation, the language in use, and labels that follow it.
#include <gtest/gtest.h>

#include "game/localization/LocText.h"
#include "game/localization/LocalizationManager.h"
#include "game/platform/DunePluginAndroid.h"
#include "game/platform/PlatformIntegration.h"
#include "tests/support/Recorder.h"

using namespace Rustwind;

namespace {
// A text label as the UI and world labels implement it.
class FakeLabel : public Engine::Component, public Engine::UI::ITextLabel {
  RW_COMPONENT(FakeLabel)
 public:
  void SetText(std::string_view t) override { text = t; }
  const std::string& GetText() const override { return text; }
  // A text that the test table does not contain, so a label nobody wrote to can be told from one
  // that was given a translation.
  std::string text = "<unset>";
};
// Stands for the engine's world label, told apart by its type name.
class WorldLabel : public FakeLabel {
  RW_COMPONENT(WorldLabel)
};

// The cells after the key are Russian, English, Japanese and Spanish. The last row is there on
// purpose: without its space "FUEL FROM" is the same key as "fuelFrom", so building the dictionary
// meets a duplicate and logs it.
std::shared_ptr<LangContainer> SmallTable() {
  auto t = std::make_shared<LangContainer>();
  t->_localizationWords = {
      {"fuelFrom", "Из канистры", "From canister", "燃料缶から", "Del bidón"},
      {"twoLines", "раз{n}два", "one{n}two", "", ""},
      {"plain", "просто", "just text", "", ""},
      {"FUEL FROM", "дубль", "duplicate", "", ""},
  };
  return t;
}

// Shared setup for the tests below: a world, a manager filled from a table in memory, and a
// teardown for the state that outlives the world.
class LocalizationTest : public ::testing::Test {
 protected:
  TestSupport::World w;
  // The object stays inactive until SetContainer has run, so the manager wakes with its words
  // already in place. The default argument is evaluated at each call, so tests do not share a
  // table.
  LocalizationManager* MakeManager(std::shared_ptr<LangContainer> table = SmallTable()) {
    auto* go = w.Make("localization");
    go->SetActive(false);
    auto* m = go->AddComponent<LocalizationManager>();
    m->SetContainer(std::move(table));
    go->SetActive(true);
    return m;
  }
  // The field is found by its reflected name, so renaming it breaks this helper at run time and
  // not at compile time.
  static void SetDebugLog(LocalizationManager* m, bool on) {
    *LocalizationManager::StaticType().FindField("_debugLog")->As<bool>(m) = on;
  }
  // The platform override and the save data are static and would carry over into the next test,
  // where a leftover "android" could change the starting language.
  void TearDown() override {
    PlatformIntegration::SetPlatformOverride("");
    DunePluginAndroid::ForgetSaveData();
  }
};
}  // namespace

// The table's key and the asked key are brought to the same form before they are compared: "fuel
// From" and " f u e l F r o m " both become FUELFROM. A tab is kept, so that spelling finds
// nothing.
TEST_F(LocalizationTest, KeysMatchWithoutSpacesAndInAnyCase) {
  LocalizationManager* m = MakeManager();
  m->UpdateLanguage(Language::English);
  for (const char* key : {"fuelFrom", "FUELFROM", "fuelfrom", "fuel From", " f u e l F r o m "})
    EXPECT_EQ(m->Translate(key), "From canister") << key;
  EXPECT_EQ(m->Translate("fuel\tFrom"), "") << "only the space character is dropped";
}

TEST_F(LocalizationTest, LineBreakMarkerAndMissingKeys) {
  LocalizationManager* m = MakeManager();
  m->UpdateLanguage(Language::English);
  EXPECT_EQ(m->Translate("twoLines"), "one\ntwo");
  EXPECT_EQ(m->Translate("plain"), "just text");

  // Opened only after the manager exists, because building the small table logs its duplicate row
  // and the emptiness check below would then fail.
  Engine::LogCapture log;
  EXPECT_EQ(m->Translate("no such key"), "");
  EXPECT_TRUE(log.Lines().empty()) << "quiet unless asked to log";
  SetDebugLog(m, true);
  EXPECT_EQ(m->Translate("no such key"), "");
  // The message shows the key in its normalised form. The key was asked for twice, but the first
  // time logging was still off, hence one line.
  EXPECT_EQ(log.Count(Engine::LogLevel::Info, "Cannot find key:NOSUCHKEY"), 1);
}

TEST_F(LocalizationTest, FirstRowOfADuplicateKeyWins) {
  // Opened before the manager is made, since the duplicate is reported while the table is being
  // cached.
  Engine::LogCapture log;
  LocalizationManager* m = MakeManager();
  m->UpdateLanguage(Language::English);
  EXPECT_EQ(m->Translate("fuelFrom"), "From canister");
  EXPECT_EQ(log.Count(Engine::LogLevel::Info, "Lang already contains key FUELFROM"), 1);
}

TEST_F(LocalizationTest, EachLanguagePicksItsColumn) {
  LocalizationManager* m = MakeManager();
  EXPECT_EQ(m->CurrentLanguage(), Language::Russian) << "until the first language update";
  EXPECT_EQ(m->Translate("fuelFrom"), "Из канистры");
  const struct {
    Language language;
    const char* text;
  } cases[] = {{Language::Russian, "Из канистры"},
               {Language::English, "From canister"},
               {Language::Spanish, "Del bidón"},
               {Language::Japan, "燃料缶から"}};
  for (const auto& c : cases) {
    m->UpdateLanguage(c.language);
    EXPECT_EQ(m->Translate("fuelFrom"), c.text);
  }
  // The loop ends on Japan, and the "twoLines" row has no Japanese cell. There is no fallback to
  // another language.
  EXPECT_EQ(m->Translate("twoLines"), "") << "an empty cell reads as empty";
  // No language has the value 7. UpdateLanguage takes it without complaint, and the exception
  // comes only when a text is looked up.
  m->UpdateLanguage(static_cast<Language>(7));
  EXPECT_THROW(m->Translate("fuelFrom"), std::out_of_range);
}

TEST_F(LocalizationTest, StartOnThePhoneLayerSwitchesToEnglish) {
  // The override has to be in place before the manager starts, because the switch to English
  // happens at that point.
  PlatformIntegration::SetPlatformOverride("android");
  w.Make("platform")->AddComponent<PlatformIntegration>();
  LocalizationManager* m = MakeManager();
  EXPECT_EQ(m->Translate("plain"), "просто") << "before the manager starts";
  // The first tick runs the manager's start. Activation alone leaves the language at Russian, as
  // the check above shows.
  w.runtime.Tick(0.02f);
  EXPECT_EQ(m->CurrentLanguage(), Language::English);
  EXPECT_EQ(m->Translate("plain"), "just text");
}

TEST_F(LocalizationTest, LabelsFollowLanguageChanges) {
  LocalizationManager* m = MakeManager();
  auto* screen = w.Make("screen");
  auto* screenLabel = screen->AddComponent<FakeLabel>();
  auto* screenText = screen->AddComponent<LocText>();
  // The object is already active, so the key arrives after the component does. It has to be set
  // before the first tick, when the label gets its first text.
  screenText->_key = "fuel from";  // content may write keys in any case

  auto* world = w.Make("world");
  world->SetActive(false);
  auto* worldLabel = world->AddComponent<WorldLabel>();
  world->AddComponent<LocText>()->_key = "plain";
  world->SetActive(true);

  // The labels get their first text in this tick. From here on UpdateLanguage writes to them
  // directly, with no tick in between.
  w.runtime.Tick(0.02f);
  EXPECT_EQ(screenLabel->text, "Из канистры");
  EXPECT_EQ(worldLabel->text, "просто") << "an object with only a world label translates that label";

  m->UpdateLanguage(Language::Spanish);
  EXPECT_EQ(screenLabel->text, "Del bidón");
  m->UpdateLanguage(Language::English);
  EXPECT_EQ(worldLabel->text, "just text");

  Engine::DestroyImmediate(screen);
  m->UpdateLanguage(Language::Japan);  // a destroyed label is no longer called
  // "plain" has no Japanese cell, so "just text" is replaced. This shows that the surviving label
  // is still called after the other one is gone.
  EXPECT_EQ(worldLabel->text, "");
}

TEST_F(LocalizationTest, ScreenLabelWinsAndAnObjectWithoutLabelRemovesItself) {
  MakeManager();
  auto* both = w.Make("both");
  both->SetActive(false);
  // The world label is added first, so the screen label wins by its kind and not by the order of
  // components.
  auto* worldLabel = both->AddComponent<WorldLabel>();
  auto* screenLabel = both->AddComponent<FakeLabel>();
  auto* text = both->AddComponent<LocText>();
  text->_key = "plain";
  both->SetActive(true);
  EXPECT_TRUE(text->isUI);
  EXPECT_EQ(text->Key(), "PLAIN");
  w.runtime.Tick(0.02f);
  EXPECT_EQ(screenLabel->text, "просто");
  EXPECT_EQ(worldLabel->text, "<unset>");

  Engine::LogCapture log;
  // The label-less object is created while the scene loads. It has to be gone when LoadScene
  // returns, with no tick in between.
  w.runtime.Scenes().Register(1, "Game",
                              [](Engine::Scene&) { Engine::GameObject::Create("Orphan")->AddComponent<LocText>(); });
  w.runtime.Scenes().LoadScene(1);
  EXPECT_EQ(Engine::FindGameObject("Orphan"), nullptr);
  EXPECT_EQ(log.Count("cannot find text Orphan"), 1);
}

TEST_F(LocalizationTest, LabelKeysUpperCaseBeyondAscii) {
  auto table = SmallTable();
  // The row goes in before the manager receives the table, so it is there when the words are
  // cached.
  table->_localizationWords.push_back({"Ёмкость бака", "Бак", "Tank", "", ""});
  MakeManager(table);
  auto* go = w.Make("label");
  go->SetActive(false);
  auto* label = go->AddComponent<FakeLabel>();
  auto* text = go->AddComponent<LocText>();
  text->_key = "ёмкость бака";
  go->SetActive(true);
  EXPECT_EQ(text->Key(), "ЁМКОСТЬ БАКА") << "upper-cased at creation, spaces kept";
  w.runtime.Tick(0.02f);
  // The label's key still has its space, and the lookup drops it on both sides, so the row is
  // found as "ЁМКОСТЬБАКА".
  EXPECT_EQ(label->text, "Бак");
}
