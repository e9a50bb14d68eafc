// The supply button on the real game scene: where a drop appears and how it
// falls, the rewarded advertisement's outcomes, the button following the
// advertisement's readiness, collections with nothing to draw, and a handler
// still waiting when its button or its scene goes away; and the real game
// under a virtual display, with the button up and then a drop falling.

#include <stb_image.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/ui/RewardItem.h"
#include "game/world/RObject.h"
#include "tests/support/AnalyticsLog.h"
#include "tests/ui_game/UiGameRun.h"

namespace UiGame {
namespace {

struct SupplyRun {
  UiGameRun game;
  RewardItem* supply = nullptr;
  GameObject* button = nullptr;

  double loadedAt = 0;  ///< game time just after the scene came up

  SupplyRun() {
    EXPECT_TRUE(game.started);
    game.Load(1);
    loadedAt = Time::GameTime();
    game.Frames(10);
    Find();
  }
  void Find() {
    supply = At<RewardItem>("HUD", "Supply");
    button = ObjectAt("HUD", "Supply/Button");
  }
  // Frames until the button is up: the advertisement loads in half a second,
  // the button looks for it every 5 s of game time.
  bool WaitForButton() {
    for (int i = 0; i < 400; ++i) {
      if (button && button->ActiveSelf()) return true;
      game.Frames(1);
    }
    return false;
  }
  // A finger on the button: while playing the cursor is locked, and a locked mouse reaches no UI.
  void Tap() {
    ASSERT_NE(button, nullptr);
    const Vec2 at = button->GetComponent<UI::RectTransform>()->ScreenRect().Center();
    game.Input().InjectTouch(0, at, TouchPhase::Began);
    game.Frames(1);
    game.Input().InjectTouch(0, at, TouchPhase::Ended);
    game.Frames(1);
  }
  // Every loot copy now in the scene, by instance id.
  static std::set<int32_t> Loot() {
    std::set<int32_t> ids;
    for (RObject* o : FindObjectsOfType<RObject>()) ids.insert(o->GetGameObject()->GetInstanceID());
    return ids;
  }
  // Loot copies that were not there before.
  static std::vector<GameObject*> NewLoot(const std::set<int32_t>& before) {
    std::vector<GameObject*> made;
    for (RObject* o : FindObjectsOfType<RObject>())
      if (!before.contains(o->GetGameObject()->GetInstanceID())) made.push_back(o->GetGameObject());
    return made;
  }
  // Turns the view (world degrees; positive pitch looks down) for a drop made at once.
  static void Look(float pitch, float yaw) {
    FPSController* player = UiGameRun::Player();
    ASSERT_TRUE(player && player->Camera());
    player->Camera()->GetGameObject()->GetTransform()->SetRotation(Math::Euler(pitch, yaw, 0));
  }
};

TEST(SupplyDrop, AppearsAheadOfThePlayerInTheAirAndFallsToTheGround) {
  SupplyRun run;
  ASSERT_NE(run.supply, nullptr);
  FPSController* player = UiGameRun::Player();
  ASSERT_NE(player, nullptr);
  struct Case {
    float pitch, yaw;
    Vec3 offset;  // from the player's origin
  } cases[] = {
      {0, 0, {0, 2, 3}},                                           // straight ahead
      {60, 0, {0, 2, 1.5f}},                                       // looking down: the horizontal part is half as long
      {-60, 90, {1.5f, 2, 0}},                                     // looking up to the right
      {0, -135, {-3 * std::sqrt(0.5f), 2, -3 * std::sqrt(0.5f)}},  // back left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " yaw " << c.yaw);
    SupplyRun::Look(c.pitch, c.yaw);
    const Vec3 origin = player->GetGameObject()->GetTransform()->Position();
    GameObject* drop = run.supply->ApplyReward();
    ASSERT_NE(drop, nullptr);
    const Transform* t = drop->GetTransform();
    EXPECT_NEAR(glm::distance(t->Position(), origin + c.offset), 0, 1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(t->Rotation(), Math::Identity())), 1, 1e-6f);  // no rotation
    EXPECT_TRUE(drop->Name().ends_with("(Clone)")) << drop->Name();
    DestroyImmediate(drop);
  }

  // Straight ahead once more, with real physics: it falls and comes to rest on what lies beneath.
  SupplyRun::Look(0, 0);
  const Vec3 start = player->GetGameObject()->GetTransform()->Position() + Vec3(0, 2, 3);
  RaycastHit ground;
  ASSERT_TRUE(Physics::Raycast(start, Vec3(0, -1, 0), ground, 10, Layers::kDefaultRaycastLayers,
                               QueryTriggerInteraction::Ignore));
  EXPECT_LT(ground.distance, 3.5f) << "no ground under the drop";
  GameObject* drop = run.supply->ApplyReward();
  ASSERT_NE(drop, nullptr);
  const Ref<GameObject> kept(drop);
  run.game.Frames(20);
  ASSERT_TRUE(kept);
  EXPECT_LT(drop->GetTransform()->Position().y, start.y - 0.5f) << "it does not fall";
  run.game.Frames(160);
  ASSERT_TRUE(kept);
  Rigidbody* body = drop->GetComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  const Vec3 rest = drop->GetTransform()->Position();
  EXPECT_LT(glm::length(body->Velocity()), 0.05f);
  EXPECT_GT(rest.y, ground.point.y - 0.02f) << "it went through the ground";
  EXPECT_LT(rest.y, ground.point.y + 0.4f) << "it does not lie on the ground";
  EXPECT_LT(glm::distance(Vec2(rest.x, rest.z), Vec2(start.x, start.z)), 1.0f);
  EXPECT_EQ(run.game.Errors(), 0) << run.game.Problems();
}

// The draw is uniform over every template of every collection: food, a medical
// kit and cartridges from the shop, a canister from the fuel.
TEST(SupplyDrop, DrawsEveryTemplateOfItsCollections) {
  SupplyRun run;
  ASSERT_NE(run.supply, nullptr);
  std::map<std::string, int> seen;
  for (int i = 0; i < 400; ++i) {
    GameObject* drop = run.supply->ApplyReward();
    ASSERT_NE(drop, nullptr);
    ++seen[drop->Name()];
    DestroyImmediate(drop);
  }
  ASSERT_EQ(seen.size(), 4u);
  for (const auto& [name, count] : seen) EXPECT_TRUE(count > 70 && count < 130) << name << " " << count;
}

// Nothing to draw from is an error in the log and no drop, never a pick out of range.
TEST(SupplyDrop, CollectionsWithNothingToDrawMakeNothing) {
  SupplyRun run;
  RCollection empty;
  RCollection missing;  // a template that failed to load reads as empty
  missing.RObjects.emplace_back();
  struct Case {
    const char* name;
    std::vector<const RCollection*> collections;
  } cases[] = {{"no collections", {}},
               {"an empty collection", {&empty}},
               {"a missing one", {nullptr}},
               {"a missing template", {&missing, &empty}}};
  GameObject* host = GameObject::Create("Supply test");
  RewardItem* supply = host->AddComponent<RewardItem>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    supply->SetCollections(c.collections);
    const auto before = SupplyRun::Loot();
    const int errors = run.game.log.CountLevel(LogLevel::Error);
    EXPECT_EQ(supply->ApplyReward(), nullptr);
    EXPECT_EQ(run.game.log.CountLevel(LogLevel::Error), errors + 1);
    EXPECT_TRUE(SupplyRun::NewLoot(before).empty());
  }
  EXPECT_EQ(run.game.log.Count(LogLevel::Error,
                               "[RewardItem] the supply collections hold no loot template: nothing is dropped"),
            4);
}

TEST(SupplyDrop, ButtonIsShownOnlyWhileAnAdvertisementIsReady) {
  TestSupport::AnalyticsLog events;
  SupplyRun run;
  ASSERT_TRUE(run.supply && run.button);
  EXPECT_FALSE(run.button->ActiveSelf());  // nothing loaded when the scene came up
  // Pressed anyway (from code): counted, but no advertisement is asked for.
  run.supply->Click();
  EXPECT_EQ(events.Count("pressed_supply_button"), 1);
  EXPECT_EQ(events.Count("reward_ad_supply_shown"), 0);
  EXPECT_FALSE(run.supply->IsSubscribed());

  // The advertisement is ready within a second, the button comes up with the check after 5 s.
  ASSERT_TRUE(run.game.WaitForAd());
  run.game.Frames(200);
  EXPECT_FALSE(run.button->ActiveSelf());
  ASSERT_TRUE(run.WaitForButton());
  EXPECT_GT(Time::GameTime() - run.loadedAt, 4.9);
  EXPECT_LT(Time::GameTime() - run.loadedAt, 5.2);
  EXPECT_TRUE(run.supply->IsAvailable());
  EXPECT_EQ(run.game.Errors(), 0) << run.game.Problems();
}

// The advertisement's outcomes through the ad stand-in, tapped on the button.
TEST(SupplyDrop, RewardFollowsTheAdvertisementOutcome) {
  enum class Outcome { Granted, Failed, ClosedEarly, ReviveReward };
  for (Outcome outcome : {Outcome::Granted, Outcome::Failed, Outcome::ClosedEarly, Outcome::ReviveReward}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    TestSupport::AnalyticsLog events;
    SupplyRun run;
    ASSERT_TRUE(run.supply && run.button);
    ASSERT_TRUE(run.WaitForButton());
    Ads::MediationSdk::Get().Settings().failShow = outcome == Outcome::Failed;
    const auto before = SupplyRun::Loot();

    run.Tap();
    EXPECT_EQ(events.Count("pressed_supply_button"), 1);
    EXPECT_EQ(events.Count("reward_ad_supply_shown"), 1);
    if (outcome == Outcome::ClosedEarly) {
      ASSERT_NE(Ads::MediationSdk::Get().ShowingAd(), nullptr);
      Ads::MediationSdk::Get().ShowingAd()->Close();
    }
    if (outcome == Outcome::ReviveReward) {
      ASSERT_TRUE(run.supply->IsSubscribed());
      PlatformIntegration::Current()->OnAdReward.Invoke("REVIVE");  // the revive's report reaches us first
      EXPECT_FALSE(run.supply->IsSubscribed());
    }
    // A failure is reported at the next tick and checked at once, long before the 5 s check.
    run.game.Frames(3);
    if (outcome == Outcome::Failed) {
      EXPECT_FALSE(run.button->ActiveSelf());
      EXPECT_FALSE(run.supply->IsSubscribed());
    }
    run.game.Frames(60);  // the advertisement runs half a second

    const auto made = SupplyRun::NewLoot(before);
    if (outcome == Outcome::Granted) {
      ASSERT_EQ(made.size(), 1u);
      EXPECT_FALSE(run.supply->IsSubscribed());
      EXPECT_FALSE(run.button->ActiveSelf());  // the advertisement is used up
    } else {
      EXPECT_TRUE(made.empty());
    }
    EXPECT_EQ(run.supply->IsSubscribed(), outcome == Outcome::ClosedEarly);
    if (outcome == Outcome::ClosedEarly) {
      // Still up, but nothing is ready: a press hides it.
      EXPECT_TRUE(run.button->ActiveSelf());
      run.Tap();
      EXPECT_FALSE(run.button->ActiveSelf());
      EXPECT_EQ(events.Count("reward_ad_supply_shown"), 1);
      // The next advertisement loads (a real SDK does it by itself) and is watched
      // to the end: the handler waited once, so it drops once.
      PlatformIntegration::Current()->RewardShow(RewardItem::kRewardId);
      ASSERT_TRUE(run.game.WaitForAd());
      ASSERT_TRUE(run.WaitForButton());
      run.Tap();
      run.game.Frames(60);
      EXPECT_EQ(events.Count("reward_ad_supply_shown"), 2);
      EXPECT_EQ(SupplyRun::NewLoot(before).size(), 1u);
      EXPECT_FALSE(run.supply->IsSubscribed());
    }
    EXPECT_EQ(run.game.Errors(), 0) << run.game.Problems();
  }
}

// The platform layer can outlive the button: a handler left waiting is taken
// off when the button goes, with its object or with its scene.
TEST(SupplyDrop, AWaitingHandlerLeavesWithItsButton) {
  SupplyRun run;
  ASSERT_TRUE(run.supply && run.button);
  ASSERT_TRUE(run.WaitForButton());
  run.Tap();
  Ads::MediationSdk::Get().ShowingAd()->Close();
  ASSERT_TRUE(run.supply->IsSubscribed());
  IPlatformLayer* layer = PlatformIntegration::Current();
  const size_t handlers = layer->OnAdReward.Count();
  DestroyImmediate(run.supply->GetGameObject());
  EXPECT_EQ(layer->OnAdReward.Count(), handlers - 1);
  const auto before = SupplyRun::Loot();
  layer->OnAdReward.Invoke(RewardItem::kRewardId);
  EXPECT_TRUE(SupplyRun::NewLoot(before).empty());

  // Waiting again in a fresh scene, then to the menu and back: the next scene's drop works alone.
  run.game.Load(1);
  run.game.Frames(10);
  run.Find();
  ASSERT_TRUE(run.WaitForButton());
  run.Tap();
  Ads::MediationSdk::Get().ShowingAd()->Close();
  ASSERT_TRUE(run.supply->IsSubscribed());
  run.game.Load(0);
  run.game.Frames(5);
  run.game.Load(1);
  run.game.Frames(10);
  run.Find();
  ASSERT_TRUE(run.WaitForButton());
  const auto fresh = SupplyRun::Loot();
  run.Tap();
  run.game.Frames(60);
  EXPECT_EQ(SupplyRun::NewLoot(fresh).size(), 1u);
  EXPECT_FALSE(run.supply->IsSubscribed());
  EXPECT_EQ(run.game.Errors(), 0) << run.game.Problems();
}

// The built game under a virtual display, twice from the same start: at frame
// 330 the button is up (the check after 5 s found the advertisement); in the
// other run a finger taps it at frame 320, the advertisement runs 5 s, and at
// frame 640 the drop falls ahead of the camera while the button is gone.
struct Shot {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
};

class SupplyScreenshot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) return;
    const auto dir = std::filesystem::temp_directory_path() / ("rw-supplyshot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string tap = (dir / "tap.txt").string();
    // The button's centre: 18 px in from the top right, 270 by 84 (y up from the bottom).
    std::ofstream(tap) << "320 touch 0 began 1127 660\n322 touch 0 ended 1127 660\n";
    auto run = [&](const char* name, int frames, bool tapping) {
      const std::string sub = (dir / name).string();
      // The display stack's allocations cannot be traced back, so the child skips the leak check.
      return std::string("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '") + RW_APP_BINARY +
             "' --new-game --screenshot '" + sub + ".png' --frames " + std::to_string(frames) +
             (tapping ? " --input-script '" + tap + "'" : std::string()) + " --data-dir '" + sub + "' > '" + sub +
             ".log' 2>&1";
    };
    // Both at once, each a minute of a sanitised game; the shell reports either failing.
    const std::string cmd =
        "(" + run("hud", 330, false) + ") & " + run("drop", 640, true) + "; a=$?; wait $!; test $a -eq 0 -a $? -eq 0";
    exitCode_ = std::system(cmd.c_str());
    Load((dir / "hud.png").string(), hud_);
    Load((dir / "drop.png").string(), drop_);
    if (exitCode_ != 0)
      std::system(("cat '" + (dir / "hud.log").string() + "' '" + (dir / "drop.log").string() + "'").c_str());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    ran_ = true;
  }
  static void Load(const std::string& png, Shot& shot) {
    int n = 0;
    if (uint8_t* data = stbi_load(png.c_str(), &shot.w, &shot.h, &n, 4)) {
      shot.px.assign(data, data + static_cast<size_t>(shot.w) * static_cast<size_t>(shot.h) * 4);
      stbi_image_free(data);
    }
  }
  void SetUp() override {
    if (!ran_) GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(exitCode_, 0);
    for (const Shot* s : {&hud_, &drop_}) {
      ASSERT_EQ(s->w, 1280);
      ASSERT_EQ(s->h, 720);
    }
  }
  static const uint8_t* At(const Shot& s, int x, int y) {
    return &s.px[(static_cast<size_t>(y) * static_cast<size_t>(s.w) + static_cast<size_t>(x)) * 4];
  }
  // Pixels of the button's amber in a region (y down from the top).
  static int Amber(const Shot& s, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = At(s, x, y);
        count += (p[0] >= 190 && p[1] >= 100 && p[1] <= 160 && p[2] <= 70) ? 1 : 0;
      }
    return count;
  }
  // Pixels of a region that differ clearly between the two shots.
  static int Changed(int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* a = At(hud_, x, y);
        const uint8_t* b = At(drop_, x, y);
        count += (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 90) ? 1 : 0;
      }
    return count;
  }
  static inline Shot hud_, drop_;
  static inline int exitCode_ = -1;
  static inline bool ran_ = false;
};

TEST_F(SupplyScreenshot, ShowsTheButtonThenTheDropFallingAhead) {
  // The button in the top right corner, and nothing of its colour elsewhere up there.
  EXPECT_GT(Amber(hud_, 992, 18, 1262, 102), 10000) << "no supply button";
  EXPECT_LT(Amber(hud_, 400, 0, 900, 140), 100);
  // Used up with the advertisement: gone.
  EXPECT_LT(Amber(drop_, 992, 18, 1262, 102), 100) << "the button stayed after the advertisement";
  // Straight ahead and above the view's centre, the falling drop.
  EXPECT_GT(Changed(560, 120, 720, 300), 150) << "no drop ahead";
  // The ground far to the left is the same in both.
  EXPECT_LT(Changed(0, 560, 200, 660), 50);
}

}  // namespace
}  // namespace UiGame
