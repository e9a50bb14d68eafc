// The game-over screen on the real game scene: what it shows for each cause,
// the revive through the rewarded advertisement and its other outcomes, the
// ways out to a new game and the menu, and a player who starves to death.

#include <stdexcept>

#include "engine/ui/Text.h"
#include "game/ui/AdCountdownUI.h"
#include "game/ui/DistanceCounter.h"
#include "game/ui/GameOverUI.h"
#include "game/ui/PauseUI.h"
#include "tests/support/AnalyticsLog.h"
#include "tests/ui_game/UiGameRun.h"

namespace UiGame {
namespace {

struct DeadPlayer {
  UiGameRun game;
  FPSController* player = nullptr;
  GameOverUI* screen = nullptr;
  GameObject* panel = nullptr;

  explicit DeadPlayer(float food = 50) {
    EXPECT_TRUE(game.started);
    game.Load(1);
    game.Frames(10);
    player = UiGameRun::Player();
    screen = GameOverUI::Instance();
    panel = ObjectAt("GameOver", "Panel");
    if (!player || !screen || !panel) return;
    player->SetFood(food);
    player->SetHealth(0);
    game.Frames(1);
  }
  std::string DeathLine() const { return At<UI::Text>("GameOver", "Panel/Death")->text; }
  std::string DistanceLine() const { return At<UI::Text>("GameOver", "Panel/Distance")->text; }
  UI::Button* Revive() const { return At<UI::Button>("GameOver", "Panel/Revive"); }
};

TEST(GameOver, ShowsTheCauseAndDistanceAndStopsTheGame) {
  struct Case {
    float food;
    GameOverType type;
    const char* line;
  } cases[] = {{50, GameOverType::Killed, "You died from your wounds"},
               {0, GameOverType::Food, "You died of starvation"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    DeadPlayer dead(c.food);
    ASSERT_TRUE(dead.player && dead.screen && dead.panel);
    EXPECT_TRUE(dead.panel->ActiveSelf());
    EXPECT_EQ(dead.screen->TypeSaved(), c.type);
    EXPECT_EQ(dead.DeathLine(), c.line);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_EQ(Input::GetCursorLock(), CursorLockMode::None);
    EXPECT_TRUE(Input::CursorVisible());

    // Distance with its fraction, in the general format.
    DistanceCounter* counter = DistanceCounter::Instance();
    counter->SetDistance(12.5f);
    dead.screen->Show(c.type);  // a second show while up changes nothing but the texts
    EXPECT_EQ(dead.DistanceLine(), "Distance: 12.5 m");
    EXPECT_EQ(FindObjectsOfType<GameOverUI>({.includeInactive = true}).size(), 1u);

    // Tab does not open the pause menu over it.
    dead.game.Press(KeyCode::Tab);
    EXPECT_FALSE(PauseUI::Instance()->GetGameObject()->ActiveSelf());
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_EQ(dead.game.Errors(), 0) << dead.game.Problems();
  }
  EXPECT_THROW(GameOverUI::CauseKey(static_cast<GameOverType>(7)), std::out_of_range);
}

// The advertisement's outcomes, pressed with the mouse on the revive button.
TEST(GameOver, ReviveFollowsTheAdvertisementOutcome) {
  enum class Outcome { Granted, Failed, ClosedEarly };
  for (Outcome outcome : {Outcome::Granted, Outcome::Failed, Outcome::ClosedEarly}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    TestSupport::AnalyticsLog events;
    DeadPlayer dead;
    ASSERT_TRUE(dead.player && dead.screen);
    ASSERT_TRUE(dead.game.WaitForAd());
    dead.screen->Show(dead.screen->TypeSaved());  // the button reads availability when the screen opens
    ASSERT_TRUE(dead.Revive()->Interactable());
    Ads::MediationSdk::Get().Settings().failShow = outcome == Outcome::Failed;

    dead.game.Click(dead.Revive());
    EXPECT_EQ(events.Count("pressed_revive_button"), 1);
    EXPECT_EQ(events.Count("reward_ad_revive_shown"), 1);
    if (outcome == Outcome::ClosedEarly) {
      ASSERT_NE(Ads::MediationSdk::Get().ShowingAd(), nullptr);
      EXPECT_TRUE(ObjectAt("AdScreen", "Panel")->ActiveSelf());  // the countdown is drawn over the screen
      dead.game.Click(At<UI::Button>("AdScreen", "Panel/Close"));
    }
    dead.game.Frames(60);  // the advertisement runs on unscaled time

    if (outcome == Outcome::Granted) {
      EXPECT_FALSE(dead.panel->ActiveSelf());
      EXPECT_FALSE(dead.player->IsDead());
      EXPECT_EQ(dead.player->Health(), 100);
      EXPECT_NEAR(dead.player->Food(), 100, 1);  // time has run again since
      EXPECT_EQ(dead.player->Stamina(), 100);
      EXPECT_EQ(Time::TimeScale(), 1.0f);
      EXPECT_EQ(Input::GetCursorLock(), CursorLockMode::Locked);
    } else {
      EXPECT_TRUE(dead.panel->ActiveSelf());
      EXPECT_TRUE(dead.player->IsDead());
      EXPECT_EQ(Time::TimeScale(), 0.0f);
    }
    EXPECT_FALSE(ObjectAt("AdScreen", "Panel")->ActiveSelf());
    EXPECT_EQ(dead.game.Errors(), 0) << dead.game.Problems();
  }
}

TEST(GameOver, WithoutAnAdvertisementTheReviveIsGrantedAtOnce) {
  Ads::MediationSdk::Get().Reset();
  DeadPlayer dead;
  ASSERT_TRUE(dead.player && dead.screen);
  EXPECT_FALSE(dead.Revive()->Interactable());  // nothing loaded yet when the screen opened
  dead.screen->ReviveButton();                  // pressed anyway
  EXPECT_FALSE(dead.panel->ActiveSelf());
  EXPECT_FALSE(dead.player->IsDead());
  EXPECT_EQ(Time::TimeScale(), 1.0f);

  // Dying again shows the screen again, once.
  dead.player->SetHealth(0);
  dead.game.Frames(1);
  EXPECT_TRUE(dead.panel->ActiveSelf());
  EXPECT_TRUE(dead.player->IsDead());
}

TEST(GameOver, NewGameAndMenuLoadTheirScenes) {
  struct Case {
    const char* button;
    int scene;
    float timeScale;
  } cases[] = {{"Panel/Restart", 1, 1.0f}, {"Panel/Menu", 0, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    DeadPlayer dead;
    ASSERT_TRUE(dead.screen);
    dead.game.Click(At<UI::Button>("GameOver", c.button));
    dead.game.Frames(2);
    Scene* active = dead.game.runtime.Scenes().ActiveScene();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->BuildIndex(), c.scene);
    EXPECT_EQ(Time::TimeScale(), c.timeScale);
    if (c.scene == 1) {
      FPSController* player = UiGameRun::Player();
      ASSERT_NE(player, nullptr);
      EXPECT_FALSE(player->IsDead());
      EXPECT_FALSE(ObjectAt("GameOver", "Panel")->ActiveSelf());
    }
    EXPECT_EQ(dead.game.Errors(), 0) << dead.game.Problems();
  }
}

// The game's rates: food falls 0.25/s to nothing (400 s), then health 5/s (20 s).
TEST(GameOver, APlayerWhoStarvesSeesHungerAsTheCause) {
  TestSupport::AnalyticsLog events;
  UiGameRun game;
  ASSERT_TRUE(game.started);
  game.Load(1);
  FPSController* player = UiGameRun::Player();
  ASSERT_NE(player, nullptr);
  int frames = 0;
  for (; frames < 2300 && !player->IsDead(); ++frames) game.runtime.Tick(0.2f);
  ASSERT_TRUE(player->IsDead()) << "food " << player->Food() << " health " << player->Health();
  const float seconds = frames * 0.2f;
  EXPECT_GT(seconds, 415.0f);
  EXPECT_LT(seconds, 425.0f);
  EXPECT_EQ(player->DeathType(), GameOverType::Food);
  EXPECT_EQ(events.Count("death_low_food"), 1);
  EXPECT_EQ(events.Count("death_low_health"), 0);
  EXPECT_TRUE(ObjectAt("GameOver", "Panel")->ActiveSelf());
  EXPECT_EQ(At<UI::Text>("GameOver", "Panel/Death")->text, "You died of starvation");
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  // Paused: the drains stop, and the screen is not shown twice.
  const float food = player->Food();
  game.Frames(30);
  EXPECT_EQ(player->Food(), food);
  EXPECT_EQ(game.log.Count(LogLevel::Info, "Death!"), 1);
  EXPECT_EQ(game.Errors(), 0) << game.Problems();
}

}  // namespace
}  // namespace UiGame
