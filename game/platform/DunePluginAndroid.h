#pragma once
// The phone platform layer: save data in save.json of the persistent data
// folder, texts in English, touch input, pausing through the time scale, and
// rewarded advertisements through the ad mediation SDK.

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "game/platform/IPlatformLayer.h"

namespace Engine::Ads {
class RewardedAd;
}

namespace Rustwind {

class DunePluginAndroid : public IPlatformLayer {
 public:
  static constexpr const char* kErrorReward = "ERROR";

  DunePluginAndroid();
  ~DunePluginAndroid() override;

  // The live save data, shared by every layer instance and kept when the layer is replaced.
  static std::unique_ptr<YG::SavesYG> Saves;
  // Forgets the live save data, as a fresh process would start (tests, tools).
  static void ForgetSaveData();

  bool IsReady() const override { return false; }
  bool IsPlaying() const override { return false; }

  void Initialize() override;
  void PostInitialize() override {}
  void Finalize() override {}
  void GameplayStart() override {}
  void GameplayStop() override {}
  bool IsDesktop() const override { return false; }

  YG::SavesYG& GetSaveData() override;
  void SetSaveData(const YG::SavesYG& newData) override;
  std::string GetSaveRaw() override;
  void SetSaveRaw(const std::string& data) override;
  // Hands the save data to the background writer and returns at once.
  void SaveProgress() override;
  void MarkContinuing(bool continuing) override;
  bool SaveFailing() const override;
  // Returns once every save asked for is on disk (quitting, tests, tools).
  static void WaitForSaves();

  void Pause(bool pause) override;
  // Pumps the ad SDK with the unscaled frame time.
  void Update(float dt) override;

  Language GetLanguage() const override { return Language::English; }
  void SetLanguage(Language) override {}  // the phone build shows English only

  bool RewardedAvailable() const override;
  void RewardShow(const std::string& id, std::function<void()> callback = {}) override;

  // Build settings: the ad SDK's application key and rewarded ad unit id.
  const std::string appKey;
  const std::string rewardedAdUnitId;

  // persistent data folder / "save.json"
  static std::string FilePath();

 private:
  void TryLoad();
  void OnSdkInitialized();
  void OnSdkInitFailed(int code, const std::string& message);
  void Unsubscribe();

  bool _loaded = false;
  std::shared_ptr<Engine::Ads::RewardedAd> _rewardedAd;
  Engine::EventToken _initSuccessToken = 0;
  Engine::EventToken _initFailedToken = 0;
};

}  // namespace Rustwind
