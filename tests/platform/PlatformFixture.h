/*
 * Gives the platform tests a common starting point and a recording layer. FreshProcess removes the
 * files first and then resets the state held in statics, so nothing from an earlier test leaks
 * into the next. Fixture runs it before and after each test around a World of its own. SpyLayer
 * takes the place of a real layer and writes down the calls it gets, in order, for tests that
 * check what the owner asks of it.
 */
#pragma once
// Shared set-up: a fresh runtime, a fresh data folder content, SDKs as in a new process.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/ads/AdMediation.h"
#include "engine/platform/analytics/AnalyticsSdk.h"
#include "game/persistence/SavesYG.h"
#include "game/platform/AnalyticsIntegration.h"
#include "game/platform/DunePluginAndroid.h"
#include "game/platform/PlatformIntegration.h"
#include "tests/support/Recorder.h"

namespace PlatformTests {

// Starts every test as a new process would: no files, no SDK state, no live save.
inline void FreshProcess() {
  namespace fs = std::filesystem;
  // With an error code, a folder that does not exist gives an empty loop instead of an exception.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Engine::Paths::DataFolder(), ec)) fs::remove_all(entry.path(), ec);
  // Must come after the files are removed, or the settings would be read back from the old ones.
  Engine::Settings::Reload();
  Engine::Ads::MediationSdk::Get().Reset();
  Engine::Analytics::AnalyticsSdk::Get().Reset();
  Rustwind::DunePluginAndroid::ForgetSaveData();
  // Subscribers often capture locals of a test by reference, so they must not stay on this static
  // event.
  Rustwind::AnalyticsIntegration::OnAnalyticsEventSent.Clear();
  // Takes away a factory left by a test; its lambda captures a fixture that is about to go.
  Rustwind::PlatformIntegration::SetLayerFactory({});
  Rustwind::PlatformIntegration::SetPlatformOverride("");
}

// A layer that records what it is asked.
class SpyLayer : public Rustwind::IPlatformLayer {
 public:
  std::vector<std::string> calls;
  std::vector<float> updates;
  std::vector<std::string>* journal = nullptr;  ///< outlives the layer when set
  Rustwind::Language language = Rustwind::Language::English;
  YG::SavesYG saves;

  bool IsReady() const override { return false; }
  bool IsPlaying() const override { return false; }
  void Initialize() override { calls.push_back("Initialize"); }
  void PostInitialize() override { calls.push_back("PostInitialize"); }
  void Finalize() override {
    calls.push_back("Finalize");
    // The calls list dies with the layer, so the last call is also copied to a list that the test
    // owns.
    if (journal) journal->push_back("Finalize");
  }
  void GameplayStart() override { calls.push_back("GameplayStart"); }
  void GameplayStop() override { calls.push_back("GameplayStop"); }
  bool IsDesktop() const override { return false; }
  YG::SavesYG& GetSaveData() override { return saves; }
  void SetSaveData(const YG::SavesYG& d) override { saves = d; }
  std::string GetSaveRaw() override { return {}; }
  void SetSaveRaw(const std::string&) override {}
  void SaveProgress() override {}
  void Pause(bool) override {}
  void Update(float dt) override { updates.push_back(dt); }
  Rustwind::Language GetLanguage() const override { return language; }
  // Records the request but leaves language as it is; a test sets that field itself.
  void SetLanguage(Rustwind::Language l) override {
    calls.push_back("SetLanguage " + std::to_string(static_cast<int>(l)));
  }
  bool RewardedAvailable() const override { return false; }
  // The callback is dropped, so no reward comes from this layer.
  void RewardShow(const std::string& id, std::function<void()>) override { calls.push_back("RewardShow " + id); }
};

// The World member is made before SetUp and destroyed after TearDown, so FreshProcess runs both
// times while the world exists.
class Fixture : public ::testing::Test {
 protected:
  void SetUp() override { FreshProcess(); }
  void TearDown() override { FreshProcess(); }

  TestSupport::World w;
};

}  // namespace PlatformTests
