#pragma once
// Ad mediation SDK stand-in: the operations of a phone mediation SDK with
// rewarded video, simulated on the main thread. Initialisation and loads finish
// after a short simulated time advanced by Tick (unscaled frame time); a shown
// advertisement is a full-screen countdown that a UI can draw from ShowingAd().
// TestSettings forces each outcome so every path can be driven by hand.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace Engine::Ads {

enum class AdFormat { Rewarded, Interstitial, Banner };

struct AdError {
  int code = 0;
  std::string message;
};

// Outcomes forced by tests and developers; the defaults behave like a healthy SDK.
struct TestSettings {
  bool failInitialization = false;
  int initErrorCode = 508;
  std::string initErrorMessage = "Initialization failed (forced)";
  bool neverReady = false;   ///< loads never finish
  bool failShow = false;     ///< showing reports a failure instead of the countdown
  bool earnReward = true;    ///< false: the countdown ends without the reward
  float initSeconds = 0.0f;  ///< time until the initialisation report (s)
  float loadSeconds = 0.5f;  ///< time a load takes (s)
  float showSeconds = 5.0f;  ///< length of the shown advertisement (s)
};

class RewardedAd;

// The SDK's process-wide state, as a real SDK keeps it.
class MediationSdk {
 public:
  static MediationSdk& Get();

  // Self-check of the integration; writes its findings to the log.
  void ValidateIntegration();
  std::string Version() const;
  void SetMetaData(const std::string& key, const std::string& value);
  std::optional<std::string> MetaData(const std::string& key) const;

  // Starts initialisation; the outcome arrives through OnInitSuccess or
  // OnInitFailed from a later Tick, never from inside this call. Once up, a
  // repeated Init reports success again; after a failure it tries again.
  void Init(const std::string& appKey, const std::optional<std::string>& userId, std::vector<AdFormat> formats);
  bool IsInitialized() const { return state_ == InitState::Done; }
  const std::string& AppKey() const { return appKey_; }

  Event<> OnInitSuccess;
  Event<const AdError&> OnInitFailed;

  // Advances the simulated clock (unscaled seconds) and delivers due reports.
  void Tick(float dt);

  // The advertisement currently on screen, or null: what a full-screen
  // countdown draws (placement, seconds left) and what its close button closes.
  // Read it each frame; do not keep it.
  RewardedAd* ShowingAd() const;

  TestSettings& Settings() { return settings_; }

  // Back to a process that never touched the SDK (tests).
  void Reset();

 private:
  friend class RewardedAd;
  enum class InitState { None, Pending, Done, Failed };

  InitState state_ = InitState::None;
  bool repeatSuccess_ = false;
  float initLeft_ = 0;
  std::string appKey_;
  std::vector<AdFormat> formats_;
  std::vector<std::pair<std::string, std::string>> metaData_;
  std::vector<std::weak_ptr<RewardedAd>> ads_;
  TestSettings settings_;
};

// A rewarded advertisement for one ad unit.
class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
 public:
  enum class State { Idle, Loading, Ready, Showing };

  static std::shared_ptr<RewardedAd> Create(const std::string& adUnitId);

  void Load();
  bool IsReady() const { return state_ == State::Ready; }
  // Shows under a placement name. Not ready, or a forced failure: OnShowFailed
  // from the next Tick. After showing, the ad needs a new Load.
  void Show(const std::string& placement);
  // The user closes the advertisement before the countdown ends (no reward).
  void Close();

  const std::string& AdUnitId() const { return adUnitId_; }
  State GetState() const { return state_; }
  bool IsShowing() const { return state_ == State::Showing; }
  float SecondsLeft() const { return secondsLeft_; }
  const std::string& Placement() const { return placement_; }

  Event<const std::string&> OnAdRewarded;  ///< placement name
  Event<const AdError&> OnAdShowFailed;
  Event<const AdError&> OnAdLoadFailed;
  Event<> OnAdLoaded;
  Event<> OnAdClosed;

 private:
  friend class MediationSdk;
  explicit RewardedAd(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {}
  void Tick(float dt);
  void EndShow(bool rewarded);

  std::string adUnitId_;
  State state_ = State::Idle;
  float loadLeft_ = 0;
  float secondsLeft_ = 0;
  std::string placement_;
  std::optional<AdError> pendingShowFailure_;
  std::optional<AdError> pendingLoadFailure_;
};

}  // namespace Engine::Ads
