/*
 * Simulates a rewarded-ad SDK in which time passes only through MediationSdk::Tick. Init, Load and
 * Show just record a state, a countdown or a pending error, and a later Tick turns that into an
 * event, so a caller can subscribe after the call and still hear the result. The working order is
 * Init, Load once initialised, then Show once loaded. The singleton keeps weak references to the
 * ads, so whoever calls Create must hold the returned pointer.
 */
#include "engine/platform/ads/AdMediation.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"

namespace Engine::Ads {

namespace {
constexpr const char* kVersion = "1.4.0-standin";

// Application keys are nine lower-case hexadecimal characters.
bool IsValidAppKey(const std::string& key) {
  return key.size() == 9 &&
         std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}
}  // namespace

MediationSdk& MediationSdk::Get() {
  static MediationSdk sdk;
  return sdk;
}

void MediationSdk::ValidateIntegration() {
  Log::Info("[AdMediation] integration check: SDK {} (simulated), rewarded video adapter present", kVersion);
  Log::Info("[AdMediation] integration check: no network adapters on this build; advertisements are simulated");
}

std::string MediationSdk::Version() const { return kVersion; }

void MediationSdk::SetMetaData(const std::string& key, const std::string& value) {
  for (auto& [k, v] : metaData_)
    if (k == key) {
      v = value;
      return;
    }
  metaData_.emplace_back(key, value);
}

std::optional<std::string> MediationSdk::MetaData(const std::string& key) const {
  for (auto& [k, v] : metaData_)
    if (k == key) return v;
  return std::nullopt;
}

// After a failure this starts over with the new key. While pending or once done, the new key and
// formats are ignored.
void MediationSdk::Init(const std::string& appKey, const std::optional<std::string>& /*userId*/,
                        std::vector<AdFormat> formats) {
  if (state_ == InitState::Pending) return;  // the pending report reaches every listener
  if (state_ == InitState::Done) {
    repeatSuccess_ = true;  // a late listener still hears that the SDK is up
    return;
  }
  appKey_ = appKey;
  formats_ = std::move(formats);
  state_ = InitState::Pending;
  initLeft_ = settings_.initSeconds;
}

void MediationSdk::Tick(float dt) {
  // Ads made by the reports below start ticking from the next frame.
  std::vector<std::shared_ptr<RewardedAd>> live;
  // These strong references keep the listed ads alive until the last loop, even if a handler below
  // releases one.
  for (auto& w : ads_)
    if (auto ad = w.lock()) live.push_back(std::move(ad));
  ads_.erase(std::remove_if(ads_.begin(), ads_.end(), [](auto& w) { return w.expired(); }), ads_.end());

  // Cleared before the event, so an Init call from a handler queues another report for the next
  // tick. Several repeated calls between two ticks give one report.
  if (repeatSuccess_) {
    repeatSuccess_ = false;
    OnInitSuccess.Invoke();
  }
  if (state_ == InitState::Pending) {
    initLeft_ -= dt;
    if (initLeft_ <= 0) {
      if (settings_.failInitialization) {
        state_ = InitState::Failed;
        OnInitFailed.Invoke(AdError{settings_.initErrorCode, settings_.initErrorMessage});
      } else if (!IsValidAppKey(appKey_)) {
        state_ = InitState::Failed;
        OnInitFailed.Invoke(AdError{505, "Invalid application key"});
      } else {
        state_ = InitState::Done;
        OnInitSuccess.Invoke();
      }
    }
  }
  for (auto& ad : live) ad->Tick(dt);
}

RewardedAd* MediationSdk::ShowingAd() const {
  for (auto& w : ads_)
    if (auto ad = w.lock(); ad && ad->IsShowing()) return ad.get();
  return nullptr;
}

// Ads still held by callers survive this, but Tick no longer reaches them because their entries
// are dropped.
void MediationSdk::Reset() {
  state_ = InitState::None;
  repeatSuccess_ = false;
  initLeft_ = 0;
  appKey_.clear();
  formats_.clear();
  metaData_.clear();
  ads_.clear();
  settings_ = TestSettings{};
  OnInitSuccess.Clear();
  OnInitFailed.Clear();
}

std::shared_ptr<RewardedAd> RewardedAd::Create(const std::string& adUnitId) {
  std::shared_ptr<RewardedAd> ad(new RewardedAd(adUnitId));
  MediationSdk::Get().ads_.push_back(ad);
  return ad;
}

// A refused load leaves the state Idle, so it can be retried at once; a second refusal before the
// next tick replaces the first error.
void RewardedAd::Load() {
  if (state_ != State::Idle) return;  // already loading, ready or on screen
  if (!MediationSdk::Get().IsInitialized()) {
    pendingLoadFailure_ = AdError{509, "SDK not initialised"};
    return;
  }
  if (adUnitId_.empty()) {
    pendingLoadFailure_ = AdError{510, "Empty ad unit id"};
    return;
  }
  state_ = State::Loading;
  loadLeft_ = MediationSdk::Get().Settings().loadSeconds;
}

void RewardedAd::Show(const std::string& placement) {
  if (state_ != State::Ready) {
    pendingShowFailure_ = AdError{1023, "Show called while no advertisement is loaded"};
    return;
  }
  placement_ = placement;
  if (MediationSdk::Get().Settings().failShow) {
    // A forced failure uses up the loaded ad, so another Load must come before the next Show.
    state_ = State::Idle;
    pendingShowFailure_ = AdError{1022, "Advertisement failed to show (forced)"};
    return;
  }
  state_ = State::Showing;
  secondsLeft_ = std::max(0.0f, MediationSdk::Get().Settings().showSeconds);
}

// Closing early reports OnAdClosed immediately, without a reward and without waiting for a tick.
void RewardedAd::Close() {
  if (state_ == State::Showing) EndShow(false);
}

void RewardedAd::Tick(float dt) {
  auto self = shared_from_this();  // handlers may drop the last owner
  if (pendingLoadFailure_) {
    // Copied and cleared first, so a handler that calls Load again can leave a new error without
    // it being wiped.
    const AdError e = *pendingLoadFailure_;
    pendingLoadFailure_.reset();
    OnAdLoadFailed.Invoke(e);
  }
  if (pendingShowFailure_) {
    const AdError e = *pendingShowFailure_;
    pendingShowFailure_.reset();
    OnAdShowFailed.Invoke(e);
  }
  switch (state_) {
    case State::Loading:
      // The countdown stands still here, so the ad stays in Loading until the setting changes.
      if (MediationSdk::Get().Settings().neverReady) break;
      loadLeft_ -= dt;
      if (loadLeft_ <= 0) {
        state_ = State::Ready;
        OnAdLoaded.Invoke();
      }
      break;
    case State::Showing:
      // With 1 second left and a dt of 0.25, the fourth tick reaches 0 and ends the show.
      secondsLeft_ = std::max(0.0f, secondsLeft_ - dt);
      if (secondsLeft_ <= 0) EndShow(MediationSdk::Get().Settings().earnReward);
      break;
    default: break;
  }
}

// The state is Idle before either event, so a handler may already call Load; the reward comes
// before the close.
void RewardedAd::EndShow(bool rewarded) {
  state_ = State::Idle;  // a shown advertisement needs a new load
  secondsLeft_ = 0;
  const std::string placement = placement_;
  if (rewarded) OnAdRewarded.Invoke(placement);
  OnAdClosed.Invoke();
}

}  // namespace Engine::Ads
