// Rewarded advertisements through the phone layer and the ad SDK stand-in.
#include "tests/platform/PlatformFixture.h"

using namespace Rustwind;
using Engine::Ads::MediationSdk;

namespace {
// Runs DunePluginAndroid against the ad SDK with no owner component. Time moves only when a test
// calls Run, which updates the layer, or ticks the SDK itself. Rewards arrive through OnAdReward
// and are collected in order in rewards.
class RewardedAdTest : public PlatformTests::Fixture {
 protected:
  std::unique_ptr<DunePluginAndroid> layer;
  std::vector<std::string> rewards;

  Engine::Ads::TestSettings& Sdk() { return MediationSdk::Get().Settings(); }

  void StartLayer() {
    // On a second call the new layer is constructed before the old one is destroyed, because the
    // assignment releases the old one last.
    layer = std::make_unique<DunePluginAndroid>();
    layer->Initialize();
    layer->OnAdReward.Add([this](const std::string& r) { rewards.push_back(r); });
  }
  // Frames as the owner passes them: unscaled seconds.
  void Run(float seconds, float dt = 0.1f) {
    // The small margin keeps rounding in the sum from adding a frame. Run(1.0f) makes ten updates:
    // t is about 0.9 at the tenth check and about 1.0 at the next, which is no longer below
    // 0.9999.
    for (float t = 0; t < seconds - 1e-4f; t += dt) layer->Update(dt);
  }
};
}  // namespace

TEST_F(RewardedAdTest, InitialisesTheSdkWithTheBuildSettings) {
  Engine::LogCapture log;
  StartLayer();
  EXPECT_EQ(MediationSdk::Get().MetaData("is_child_directed"), std::optional<std::string>("false"));
  EXPECT_EQ(MediationSdk::Get().AppKey(), layer->appKey);
  EXPECT_EQ(layer->appKey.size(), 9u);
  EXPECT_EQ(layer->rewardedAdUnitId.size(), 16u);
  EXPECT_FALSE(layer->RewardedAvailable()) << "nothing before the SDK reports";
  Run(1.0f);
  EXPECT_TRUE(layer->RewardedAvailable());
  EXPECT_TRUE(log.Contains("ad SDK initialised"));
}

TEST_F(RewardedAdTest, ShownAdvertisementRewardsItsPlacementAfterTheCountdown) {
  // Chosen before the layer starts, so that the advertisement has a known length of 3 seconds.
  Sdk().showSeconds = 3.0f;
  StartLayer();
  Run(1.0f);
  ASSERT_TRUE(layer->RewardedAvailable());

  Engine::LogCapture log;
  layer->RewardShow("REVIVE");
  EXPECT_EQ(log.Count(Engine::LogLevel::Info, "[ROADHAUL AD] showing ad isReady True"), 1);
  const Engine::Ads::RewardedAd* showing = MediationSdk::Get().ShowingAd();
  ASSERT_NE(showing, nullptr) << "a UI can draw the countdown";
  EXPECT_EQ(showing->Placement(), "REVIVE");
  Run(1.0f);
  // One of the three seconds has passed. The pointer is used only while the advertisement is
  // showing; after its end the test asks ShowingAd again.
  EXPECT_NEAR(showing->SecondsLeft(), 2.0f, 1e-4f);
  EXPECT_TRUE(rewards.empty()) << "no reward before the end";

  // Together with the second above this makes 3.1 seconds, one frame past the end, so rounding
  // cannot leave the countdown just short.
  Run(2.1f);
  EXPECT_EQ(rewards, std::vector<std::string>{"REVIVE"});
  EXPECT_EQ(MediationSdk::Get().ShowingAd(), nullptr);
  EXPECT_FALSE(layer->RewardedAvailable()) << "a shown advertisement needs a new load";
  Run(2.0f);
  EXPECT_FALSE(layer->RewardedAvailable()) << "the layer loads again only when asked to show";

  rewards.clear();
  // This call gives no reward of its own. The list at the end holds a single ITEM, from the second
  // call.
  layer->RewardShow("ITEM");  // not ready: asks for a load
  Run(1.0f);
  ASSERT_TRUE(layer->RewardedAvailable());
  layer->RewardShow("ITEM");
  Run(6.0f);
  EXPECT_EQ(rewards, std::vector<std::string>{"ITEM"});
}

TEST_F(RewardedAdTest, OutcomesWithoutAReward) {
  // Each row changes one setting. A failed show is the only one that sends something: the text
  // ERROR, on the same event as a reward, so a listener has to tell it from a placement.
  const struct {
    const char* name;
    void (*force)(Engine::Ads::TestSettings&);
    std::vector<std::string> rewards;
  } cases[] = {
      {"show failed", [](Engine::Ads::TestSettings& s) { s.failShow = true; }, {"ERROR"}},
      {"countdown ends without the reward", [](Engine::Ads::TestSettings& s) { s.earnReward = false; }, {}},
      {"closed by the user", [](Engine::Ads::TestSettings& s) { s.showSeconds = 1000.0f; }, {}},
  };
  for (const auto& c : cases) {
    PlatformTests::FreshProcess();
    rewards.clear();
    // Must follow FreshProcess, which puts the SDK settings back; the other way round the forced
    // outcome would be lost.
    c.force(Sdk());
    StartLayer();
    Run(1.0f);
    ASSERT_TRUE(layer->RewardedAvailable()) << c.name;
    layer->RewardShow("REVIVE");
    Run(8.0f);
    // Only the row with 1000 seconds is still showing after 8, and closing it here plays the
    // user's part. In the other rows there is nothing to close.
    if (auto* showing = MediationSdk::Get().ShowingAd()) showing->Close();
    // Two more frames, so that a late reward set off by the close would still be seen.
    Run(0.2f);
    EXPECT_EQ(rewards, c.rewards) << c.name;
    EXPECT_EQ(MediationSdk::Get().ShowingAd(), nullptr) << c.name;
  }
}

TEST_F(RewardedAdTest, NotReadyLogsFalseShowsNothingAndAsksForALoad) {
  Sdk().neverReady = true;
  StartLayer();
  Run(1.0f);
  Engine::LogCapture log;
  // Not being ready is no error: the call logs False, leaves rewards empty and asks for a load,
  // which the last part of the test completes.
  layer->RewardShow("REVIVE");
  EXPECT_EQ(log.Count(Engine::LogLevel::Info, "[ROADHAUL AD] showing ad isReady False"), 1);
  Run(3.0f);
  EXPECT_TRUE(rewards.empty());
  EXPECT_EQ(MediationSdk::Get().ShowingAd(), nullptr);

  Sdk().neverReady = false;  // the load asked for above now completes
  Run(1.0f);
  EXPECT_TRUE(layer->RewardedAvailable());
}

TEST_F(RewardedAdTest, FailedInitialisationLeavesAdvertisementsUnavailable) {
  Sdk().failInitialization = true;
  Sdk().initErrorCode = 508;
  Sdk().initErrorMessage = "no fill";
  Engine::LogCapture log;
  StartLayer();
  Run(1.0f);
  // Code and message are logged side by side, so both values set above must have passed through
  // unchanged.
  EXPECT_TRUE(log.Contains("508 no fill"));
  EXPECT_FALSE(layer->RewardedAvailable());

  log.Clear();
  // A request after a failed start must do no harm: it logs False, and five seconds later there is
  // still no advertisement.
  layer->RewardShow("REVIVE");
  EXPECT_EQ(log.Count(Engine::LogLevel::Info, "[ROADHAUL AD] showing ad isReady False"), 1);
  Run(5.0f);
  EXPECT_FALSE(layer->RewardedAvailable());
  EXPECT_TRUE(rewards.empty());
}

TEST_F(RewardedAdTest, MalformedApplicationKeyFailsInitialisation) {
  Engine::LogCapture log;
  MediationSdk::Get().Init("NOT-A-KEY", std::nullopt, {Engine::Ads::AdFormat::Rewarded});
  int failures = 0;
  // Subscribing after Init is early enough, because the failure is reported by Tick and not from
  // inside Init.
  MediationSdk::Get().OnInitFailed.Add([&](const Engine::Ads::AdError&) { ++failures; });
  MediationSdk::Get().Tick(0.1f);
  EXPECT_EQ(failures, 1);
  EXPECT_FALSE(MediationSdk::Get().IsInitialized());
}

TEST_F(RewardedAdTest, ReplacedLayerGetsItsOwnAdvertisementAndTheOldOneHearsNothing) {
  StartLayer();
  Run(1.0f);
  ASSERT_TRUE(layer->RewardedAvailable());
  layer.reset();  // the layer goes while the SDK lives on
  // Ticks the SDK with no layer alive. A handler left behind by the old layer would be called on
  // freed memory.
  MediationSdk::Get().Tick(0.1f);

  StartLayer();  // the SDK is up already; the new layer still gets its advertisement
  Run(1.0f);
  ASSERT_TRUE(layer->RewardedAvailable());
  layer->RewardShow("ITEM");
  Run(6.0f);
  // Exactly one entry: the reward is neither lost with the first layer nor paid twice.
  EXPECT_EQ(rewards, std::vector<std::string>{"ITEM"});
}

TEST_F(RewardedAdTest, LayerDestroyedBeforeTheSdkReportsIsNotCalled) {
  StartLayer();
  // Destroyed after initialisation was asked for but before the first tick, while the report is
  // still to come.
  layer.reset();
  // A report reaching the destroyed layer would be a use after free, caught by the address sanitizer.
  MediationSdk::Get().Tick(0.1f);
  MediationSdk::Get().Tick(1.0f);
  // The SDK finishes its start without the layer that asked for it.
  EXPECT_TRUE(MediationSdk::Get().IsInitialized());
}
