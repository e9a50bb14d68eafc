// The phone layer: save.json at start and on request, pausing, language.
#include "engine/core/Storage.h"
#include "game/persistence/SaveJson.h"
#include "tests/platform/PlatformFixture.h"

#include <filesystem>

using namespace Rustwind;
namespace fs = std::filesystem;

namespace {
// Runs DunePluginAndroid against a real save.json: a test may put a file in place, then builds a
// layer and compares its live save, or the file it wrote, with an expected SavesYG or its JSON.
// The live save is static and shared by layers, so Start() drops it before building one; otherwise
// data from an earlier layer could hide what the file holds. Written text is checked through
// ReadSave(), which first waits for the background writer.
class AndroidLayerTest : public PlatformTests::Fixture {
 protected:
  static std::string SavePath() { return Engine::Paths::InData("save.json"); }
  // A failed ASSERT leaves only this helper; the calling test runs on.
  static void WriteSave(const std::string& text) { ASSERT_TRUE(Engine::WriteFileAtomic(SavePath(), text)); }
  static std::string ReadSave() {
    DunePluginAndroid::WaitForSaves();  // saves are written in the background
    // The fallback is not JSON, so a missing file can't equal an expected save.
    return Engine::ReadFile(SavePath()).value_or("<no file>");
  }

  // A layer as a new process makes it.
  std::unique_ptr<DunePluginAndroid> Start() {
    DunePluginAndroid::ForgetSaveData();
    auto layer = std::make_unique<DunePluginAndroid>();
    layer->Initialize();
    return layer;
  }

  // Sensitivity 2.5 differs from the fresh save's 1.0, so a load that falls back to defaults fails
  // the comparison.
  static YG::SavesYG SessionWithCar() {
    YG::SavesYG s;
    s.Sensitivity = 2.5f;
    s.Session.HasSave = true;
    s.Session.TimeOfDay = 13.5f;
    YG::CarSaveData car;
    car.UniqueId = "car-1";
    car.PrefabId = "Pickup";
    car.Data.Fuel = 7.25f;
    s.Session.Cars.push_back(car);
    return s;
  }
};
}  // namespace

TEST_F(AndroidLayerTest, FirstStartWithoutFileUsesFreshSaveAndWritesNothing) {
  auto layer = Start();
  YG::SavesYG& save = layer->GetSaveData();
  EXPECT_EQ(save.Sensitivity, 1.0f);
  EXPECT_FALSE(save.Session.HasSave);
  EXPECT_EQ(&layer->GetSaveData(), &save) << "the same live object every time";
  EXPECT_FALSE(fs::exists(SavePath()));
  EXPECT_EQ(layer->GetSaveRaw(), "");

  layer->SaveProgress();
  EXPECT_EQ(ReadSave(), YG::ToJson(YG::SavesYG{}));
}

TEST_F(AndroidLayerTest, ValidFileIsReadAtStart) {
  WriteSave(YG::ToJson(SessionWithCar()));
  auto layer = Start();
  EXPECT_EQ(layer->GetSaveData(), SessionWithCar());
}

TEST_F(AndroidLayerTest, BrokenFileIsMovedAsideAndAFreshSaveUsed) {
  // Cut off inside Session. The 3 before the break must not leak into the fresh save, whose
  // Sensitivity is 1.
  WriteSave("{\"Sensitivity\": 3, \"Session\": {");
  // Must exist before Start(), which logs the warning counted below.
  Engine::LogCapture log;
  auto layer = Start();
  EXPECT_EQ(layer->GetSaveData(), YG::SavesYG{});
  EXPECT_FALSE(fs::exists(SavePath())) << "nothing written until a save is asked for";
  EXPECT_EQ(Engine::ReadFile(SavePath() + ".broken").value_or(""), "{\"Sensitivity\": 3, \"Session\": {");
  EXPECT_EQ(log.CountLevel(Engine::LogLevel::Warning), 1);

  layer->SaveProgress();
  EXPECT_EQ(ReadSave(), YG::ToJson(YG::SavesYG{}));
  EXPECT_TRUE(fs::exists(SavePath() + ".broken")) << "the broken copy is kept";
}

TEST_F(AndroidLayerTest, SaveProgressRoundTripsAndLeavesNoTailOfALongerFile) {
  {
    auto layer = Start();
    YG::SavesYG& save = layer->GetSaveData();
    save = SessionWithCar();
    // Fifty segments make this file longer than the next one, so a write that didn't shorten the
    // file would leave old text at its end.
    for (int i = 0; i < 50; ++i) save.Session.Segments.push_back({"road", {0, i}});
    // Here save refers to the live object itself, so SetSaveData has to cope with being handed its
    // own data.
    layer->SetSaveData(save);  // callers give back the object they got
    layer->SaveProgress();
  }
  {
    auto layer = Start();
    EXPECT_EQ(layer->GetSaveData().Session.Segments.size(), 50u);
    layer->GetSaveData().Session.Segments.clear();  // a much shorter document
    layer->SaveProgress();
    // SessionWithCar() has no segments, so the cleared save must match its JSON exactly.
    EXPECT_EQ(ReadSave(), YG::ToJson(SessionWithCar()));
  }
  auto layer = Start();
  EXPECT_EQ(layer->GetSaveData(), SessionWithCar());
}

TEST_F(AndroidLayerTest, RawTextTakesEffectAtTheNextStartOnly) {
  auto layer = Start();
  YG::SavesYG& live = layer->GetSaveData();
  // 4.0 is neither the default 1.0 nor the 2.5 in the raw text, so the later checks show which
  // source won.
  live.Sensitivity = 4.0f;
  const std::string text = YG::ToJson(SessionWithCar());

  layer->SetSaveRaw(text);
  EXPECT_EQ(layer->GetSaveRaw(), text);
  EXPECT_EQ(&layer->GetSaveData(), &live);
  EXPECT_EQ(layer->GetSaveData().Sensitivity, 4.0f) << "the live data is not touched";

  auto restarted = Start();
  EXPECT_EQ(restarted->GetSaveData(), SessionWithCar());
}

TEST_F(AndroidLayerTest, LiveSaveIsSharedByLayersAndSetSaveDataReplacesIt) {
  // Built without Start(), which would forget the very data that has to survive.
  auto a = std::make_unique<DunePluginAndroid>();
  a->Initialize();
  a->GetSaveData().Sensitivity = 3.0f;
  auto b = std::make_unique<DunePluginAndroid>();
  EXPECT_EQ(b->GetSaveData().Sensitivity, 3.0f) << "no file: the live data survives the layer change";
  YG::SavesYG& held = a->GetSaveData();
  // The new data must be assigned into the existing object; swapping in another would leave held
  // behind.
  b->SetSaveData(SessionWithCar());
  EXPECT_EQ(a->GetSaveData(), SessionWithCar());
  EXPECT_EQ(held, SessionWithCar()) << "a reference taken earlier sees the new data";
  EXPECT_FALSE(fs::exists(SavePath())) << "SetSaveData does not write";
}

TEST_F(AndroidLayerTest, PauseStopsAndResumesGameTime) {
  auto layer = Start();
  layer->Pause(true);
  EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
  const double before = Engine::Time::GameTime();
  w.Frames(3);
  // Exact equality holds because a scale of 0 adds nothing to the clock.
  EXPECT_EQ(Engine::Time::GameTime(), before);
  layer->Pause(false);
  EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
}

TEST_F(AndroidLayerTest, EnglishTouchAndIgnoresLanguageRequests) {
  auto layer = Start();
  int changes = 0;
  // Subscribed before the request, so a wrongly raised event would be counted.
  layer->OnLanguageChange.Add([&](Language) { ++changes; });
  layer->SetLanguage(Language::Russian);
  EXPECT_EQ(layer->GetLanguage(), Language::English);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(layer->IsDesktop());
  EXPECT_FALSE(layer->IsReady());
  EXPECT_FALSE(layer->IsPlaying());
}
