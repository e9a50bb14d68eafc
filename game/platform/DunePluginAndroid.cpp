#include "game/platform/DunePluginAndroid.h"

#include "engine/core/Log.h"
#include "engine/core/Storage.h"
#include "engine/core/Time.h"
#include "engine/platform/ads/AdMediation.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/SaveWriter.h"

#ifndef RW_AD_APP_KEY
#error "RW_AD_APP_KEY must come from the build settings"
#endif
#ifndef RW_AD_REWARDED_UNIT_ID
#error "RW_AD_REWARDED_UNIT_ID must come from the build settings"
#endif

namespace Rustwind {

using Engine::Ads::MediationSdk;
using Engine::Ads::RewardedAd;

std::unique_ptr<YG::SavesYG> DunePluginAndroid::Saves;

void DunePluginAndroid::ForgetSaveData() { Saves.reset(); }

DunePluginAndroid::DunePluginAndroid() : appKey(RW_AD_APP_KEY), rewardedAdUnitId(RW_AD_REWARDED_UNIT_ID) {}

DunePluginAndroid::~DunePluginAndroid() { Unsubscribe(); }

// The SDK outlives the layer: no report may reach a destroyed layer.
void DunePluginAndroid::Unsubscribe() {
  MediationSdk& sdk = MediationSdk::Get();
  // A zero token marks a subscription that was not made or is already removed.
  if (_initSuccessToken) sdk.OnInitSuccess.Remove(_initSuccessToken);
  if (_initFailedToken) sdk.OnInitFailed.Remove(_initFailedToken);
  _initSuccessToken = _initFailedToken = 0;
  // The ad is held by shared pointer and its handlers capture this layer, so they are cleared in
  // case another owner keeps it alive.
  if (_rewardedAd) {
    _rewardedAd->OnAdRewarded.Clear();
    _rewardedAd->OnAdShowFailed.Clear();
  }
}

std::string DunePluginAndroid::FilePath() { return Engine::Paths::InData("save.json"); }

void DunePluginAndroid::Initialize() {
  TryLoad();

  MediationSdk& sdk = MediationSdk::Get();
  Engine::Log::Info("[DunePluginAndroid] validating the ad integration");
  sdk.ValidateIntegration();
  Engine::Log::Info("[DunePluginAndroid] initialising the ad SDK, version {}", sdk.Version());
  sdk.SetMetaData("is_child_directed", "false");
  sdk.Init(appKey, std::nullopt, {Engine::Ads::AdFormat::Rewarded});
  if (_initSuccessToken) sdk.OnInitSuccess.Remove(_initSuccessToken);  // a repeated Initialize listens once
  if (_initFailedToken) sdk.OnInitFailed.Remove(_initFailedToken);
  _initSuccessToken = sdk.OnInitSuccess.Add([this] { OnSdkInitialized(); });
  _initFailedToken =
      sdk.OnInitFailed.Add([this](const Engine::Ads::AdError& e) { OnSdkInitFailed(e.code, e.message); });
}

void DunePluginAndroid::OnSdkInitialized() {
  Engine::Log::Info("[DunePluginAndroid] ad SDK initialised");
  if (_rewardedAd) return;  // a repeated report keeps the advertisement we have
  _rewardedAd = RewardedAd::Create(rewardedAdUnitId);
  _rewardedAd->OnAdRewarded.Add([this](const std::string& placement) { OnAdReward.Invoke(placement); });
  // A failed show arrives on the same event as a reward, so listeners must tell "ERROR" from a
  // placement.
  _rewardedAd->OnAdShowFailed.Add([this](const Engine::Ads::AdError&) { OnAdReward.Invoke(kErrorReward); });
  _rewardedAd->Load();
}

void DunePluginAndroid::OnSdkInitFailed(int code, const std::string& message) {
  Engine::Log::Info("[DunePluginAndroid] ad SDK initialisation failed: {} {}", code, message);
}

void DunePluginAndroid::TryLoad() {
  YG::SaveWriter::Instance().Wait();  // a save still on its way would be read torn between versions
  YG::SaveLoadResult result = YG::SaveFile::Load(FilePath());
  switch (result.status) {
    case YG::SaveLoadStatus::Missing: return;
    case YG::SaveLoadStatus::Loaded: break;
    case YG::SaveLoadStatus::Broken:
      // The loader moved the unreadable file aside and logged it; go on with its fresh save.
      break;
  }
  if (Saves) *Saves = std::move(result.data);  // a new layer re-reads the file into the live object
  else Saves = std::make_unique<YG::SavesYG>(std::move(result.data));
  _loaded = true;
}

// The file is tried only while this layer has not loaded it. After a load followed by
// ForgetSaveData, _loaded is still true, so the next call returns fresh data without reading the
// file again.
YG::SavesYG& DunePluginAndroid::GetSaveData() {
  if (Saves) return *Saves;
  if (!_loaded) {
    TryLoad();
    if (Saves) return *Saves;
  }
  Saves = std::make_unique<YG::SavesYG>();  // fresh: sensitivity 1, empty session; not written here
  return *Saves;
}

void DunePluginAndroid::SetSaveData(const YG::SavesYG& newData) {
  if (Saves && Saves.get() == &newData) return;  // the caller gave back the live object
  // Copied into the live object, so references taken from GetSaveData stay valid.
  if (Saves) *Saves = newData;
  else Saves = std::make_unique<YG::SavesYG>(newData);
}

std::string DunePluginAndroid::GetSaveRaw() {
  YG::SaveWriter::Instance().Wait();
  auto text = Engine::ReadFile(FilePath());
  return text ? *text : std::string();
}

void DunePluginAndroid::SetSaveRaw(const std::string& data) {
  YG::SaveWriter::Instance().Wait();  // the raw text is the last word, not a snapshot still queued
  std::string error;
  if (!Engine::WriteFileAtomic(FilePath(), data, &error))
    Engine::Log::Error("[DunePluginAndroid] cannot write save.json: {}", error);
}

void DunePluginAndroid::SaveProgress() {
  // The snapshot is copied here; text, flush and rename happen on the writer's
  // thread, so the frame does not wait for the disk.
  YG::SaveWriter::Instance().Submit(FilePath(), GetSaveData());
}

void DunePluginAndroid::MarkContinuing(bool continuing) { YG::SaveFile::MarkContinuing(FilePath(), continuing); }

bool DunePluginAndroid::SaveFailing() const { return YG::SaveWriter::Instance().Failing(); }

void DunePluginAndroid::WaitForSaves() { YG::SaveWriter::Instance().Wait(); }

void DunePluginAndroid::Pause(bool pause) { Engine::Time::SetTimeScale(pause ? 0.0f : 1.0f); }

void DunePluginAndroid::Update(float dt) { MediationSdk::Get().Tick(dt); }

bool DunePluginAndroid::RewardedAvailable() const { return _rewardedAd && _rewardedAd->IsReady(); }

void DunePluginAndroid::RewardShow(const std::string& id, std::function<void()> /*callback*/) {
  const bool ready = RewardedAvailable();
  Engine::Log::Info("[ROADHAUL AD] showing ad isReady {0}", ready ? "True" : "False");
  // Without a ready ad nothing is shown; a load is requested so that a later call can succeed.
  // Before the SDK has reported success there is no ad object, and the call only logs.
  if (ready) _rewardedAd->Show(id);
  else if (_rewardedAd) _rewardedAd->Load();
}

}  // namespace Rustwind
