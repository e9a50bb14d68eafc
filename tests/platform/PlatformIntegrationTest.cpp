// The component that owns the platform layer, the choice of layer, and the developer switches.
#include "game/platform/TestPlatform.h"
#include "tests/platform/PlatformFixture.h"

using namespace Rustwind;
using PlatformTests::SpyLayer;

namespace {
// Asks for the layer while its scene goes away, as subscribers do when they unsubscribe.
class LateAsker : public Engine::Component {
  RW_COMPONENT(LateAsker)
 public:
  // Static, because the components are gone by the time the test reads the count.
  static inline int asked = 0;

 protected:
  void OnDestroy() override {
    // The result does not matter. The call itself could make a layer through the factory, and the
    // test counts those.
    PlatformIntegration::Current();
    ++asked;
  }
};

// Puts a SpyLayer behind PlatformIntegration and remembers each one made. The pointers in made do
// not own: the component does, so after it is destroyed only the count may still be used.
class PlatformIntegrationTest : public PlatformTests::Fixture {
 protected:
  // Every layer made goes through here, so a test sees how many there were.
  std::vector<SpyLayer*> made;
  void SetUp() override {
    // Must run first: FreshProcess clears the factory and would remove the one set below.
    Fixture::SetUp();
    PlatformIntegration::SetLayerFactory([this] {
      auto layer = std::make_unique<SpyLayer>();
      made.push_back(layer.get());
      return layer;
    });
  }
};
}  // namespace

TEST_F(PlatformIntegrationTest, CurrentBeforeCreationMakesOneInitialisedLayer) {
  auto* go = w.Make("platform");
  go->SetActive(false);
  go->AddComponent<PlatformIntegration>();  // creation step not run yet

  // The component is inactive and has made no layer yet, so the request itself has to find it and
  // create one.
  IPlatformLayer* early = PlatformIntegration::Current();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->calls, std::vector<std::string>{"Initialize"});

  go->SetActive(true);  // now the creation step runs
  EXPECT_EQ(PlatformIntegration::Current(), early);
  EXPECT_EQ(made.size(), 1u);
  // Still a single Initialize: the creation step takes over the early layer and does not set it up
  // again.
  EXPECT_EQ(made[0]->calls, std::vector<std::string>{"Initialize"});
}

TEST_F(PlatformIntegrationTest, FirstFramePostInitialisesThenUnscaledTimeEvenWhilePaused) {
  w.Make("platform")->AddComponent<PlatformIntegration>();
  ASSERT_EQ(made.size(), 1u);
  SpyLayer& layer = *made[0];

  w.runtime.Tick(0.02f);
  EXPECT_EQ(layer.calls, (std::vector<std::string>{"Initialize", "PostInitialize"}));
  EXPECT_TRUE(layer.updates.empty()) << "no Update in the first frame";

  // At scale 0 the scaled frame time is 0, so updates of 0.05 and 0.04 can come only from unscaled
  // time.
  Engine::Time::SetTimeScale(0);
  w.runtime.Tick(0.05f);
  w.runtime.Tick(0.04f);
  ASSERT_EQ(layer.updates.size(), 2u);
  EXPECT_FLOAT_EQ(layer.updates[0], 0.05f);
  EXPECT_FLOAT_EQ(layer.updates[1], 0.04f);
  EXPECT_EQ(std::count(layer.calls.begin(), layer.calls.end(), "PostInitialize"), 1);
}

TEST_F(PlatformIntegrationTest, SecondComponentRemovesItselfAndDestructionFinalises) {
  w.runtime.Scenes().Register(1, "Game", [](Engine::Scene&) {
    // Created first, so this is the component that survives; the second finds it in place.
    Engine::GameObject::Create("first")->AddComponent<PlatformIntegration>();
    Engine::GameObject::Create("second")->AddComponent<PlatformIntegration>();
  });
  w.runtime.Scenes().LoadScene(1);
  ASSERT_EQ(made.size(), 1u) << "only the surviving component makes a layer";
  EXPECT_EQ(Engine::FindObjectsOfType<PlatformIntegration>().size(), 1u) << "the copy destroys its own object";
  Engine::GameObject* first = PlatformIntegration::Instance()->GetGameObject();

  std::vector<std::string> journal;
  // The layer is destroyed with its component, so its own list could not be read after Destroy.
  made[0]->journal = &journal;
  Engine::Destroy(first);
  // No Tick lies between Destroy and this check: the layer is finalised within the call.
  EXPECT_EQ(journal, std::vector<std::string>{"Finalize"});
}

TEST_F(PlatformIntegrationTest, AskingDuringSceneUnloadMakesNoNewLayer) {
  w.runtime.Scenes().Register(0, "Menu", [](Engine::Scene&) {});
  w.runtime.Scenes().Register(1, "Game", [](Engine::Scene&) {
    // One asker stands before the platform object and one after it. Whichever way the scene is
    // taken down, one of them asks while the component is there and the other after it has gone.
    Engine::GameObject::Create("before")->AddComponent<LateAsker>();
    Engine::GameObject::Create("platform")->AddComponent<PlatformIntegration>();
    Engine::GameObject::Create("after")->AddComponent<LateAsker>();
  });
  w.runtime.Scenes().LoadScene(1);
  w.runtime.Tick(0.02f);
  // The counter is static and may hold a value from earlier, so it starts again just before the
  // unload.
  LateAsker::asked = 0;
  w.runtime.Scenes().LoadScene(0);
  // Shows that both askers really ran; without it the check on the layer count could pass with
  // nothing asked.
  EXPECT_EQ(LateAsker::asked, 2);
  EXPECT_EQ(made.size(), 1u);
  EXPECT_EQ(PlatformIntegration::Current(), nullptr);
}

TEST_F(PlatformIntegrationTest, NoComponentMeansNoLayer) {
  EXPECT_EQ(PlatformIntegration::Current(), nullptr);
  EXPECT_TRUE(made.empty());
}

TEST_F(PlatformIntegrationTest, TestPlatformHandlesEachFlagOnceInOrder) {
  w.Make("platform")->AddComponent<PlatformIntegration>();
  auto* tp = w.Make("dev")->AddComponent<TestPlatform>();
  SpyLayer& layer = *made[0];
  // Lets the first frame pass, so that Initialize and PostInitialize can be cleared from the
  // record before the flags are set.
  w.runtime.Tick(0.02f);
  layer.calls.clear();

  tp->InvokeReward = true;
  tp->RewardID = "ITEM";
  tp->InvokePause = true;
  tp->InvokePlay = true;
  tp->InvokeSwitchLang = true;
  w.runtime.Tick(0.02f);
  // A flag that was not reset would repeat its call in this second frame and make the list longer.
  w.runtime.Tick(0.02f);
  // The order is fixed by the component and does not follow from the flags: reward, pause, play,
  // language. Pause arrives as GameplayStop and play as GameplayStart. The spy's language is
  // English, hence the 0.
  EXPECT_EQ(layer.calls,
            (std::vector<std::string>{"RewardShow ITEM", "GameplayStop", "GameplayStart", "SetLanguage 0"}));
  EXPECT_FALSE(tp->InvokeReward || tp->InvokePause || tp->InvokePlay || tp->InvokeSwitchLang);
}

TEST_F(PlatformIntegrationTest, TestPlatformLanguageSwitchTargets) {
  w.Make("platform")->AddComponent<PlatformIntegration>();
  auto* tp = w.Make("dev")->AddComponent<TestPlatform>();
  SpyLayer& layer = *made[0];
  w.runtime.Tick(0.02f);
  // English asks for language 0 and the other three for 1, so this is a switch between two targets
  // and not a walk through the list.
  const struct {
    Language current;
    const char* asked;
  } cases[] = {
      {Language::English, "SetLanguage 0"},
      {Language::Russian, "SetLanguage 1"},
      {Language::Japan, "SetLanguage 1"},
      {Language::Spanish, "SetLanguage 1"},
  };
  for (const auto& c : cases) {
    // Set by hand for each row, because SpyLayer does not change its language when asked.
    layer.language = c.current;
    layer.calls.clear();
    tp->InvokeSwitchLang = true;
    w.runtime.Tick(0.02f);
    EXPECT_EQ(layer.calls, std::vector<std::string>{c.asked}) << "from language " << static_cast<int>(c.current);
  }
}

// A plain TEST without the fixture, so it calls FreshProcess itself. That also leaves the factory
// empty, and the real choice of layer is what runs.
TEST(PlatformChoice, DesktopBuildMakesDesktopLayerUnlessOverridden) {
  PlatformTests::FreshProcess();
  const struct {
    const char* override;
    bool accepted;
    bool desktop;
  } cases[] = {
      {"", true, true},
      {"android", true, false},
      {"desktop", true, true},
      {"ios", false, true},  // refused: the previous choice (desktop) stays
  };
  // The rows depend on their order: the refused "ios" keeps what the row before it chose. Put
  // after "android" it would have to expect a phone layer.
  for (const auto& c : cases) {
    // A new world for each row, so that the component and layer of the row before are gone.
    TestSupport::World w;
    EXPECT_EQ(PlatformIntegration::SetPlatformOverride(c.override), c.accepted) << c.override;
    w.Make("platform")->AddComponent<PlatformIntegration>();
    IPlatformLayer* layer = PlatformIntegration::Current();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->IsDesktop(), c.desktop) << c.override;
    EXPECT_EQ(layer->GetLanguage(), Language::English);
  }
  PlatformTests::FreshProcess();
}
