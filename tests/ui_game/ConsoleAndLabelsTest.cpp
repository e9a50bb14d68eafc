// The screens' developer commands on the real game scene, and world labels
// turned towards the camera.

#include "engine/devtools/DevConsole.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/ui/FaceToCamera.h"
#include "game/ui/GameOverUI.h"
#include "tests/ui_game/UiGameRun.h"

namespace UiGame {
namespace {

TEST(GameUiConsole, LanguageDeathAndFeeding) {
  UiGameRun game;
  ASSERT_TRUE(game.started);
  game.Load(1);
  game.Frames(5);
  struct Case {
    const char* command;
    const char* trip;
    const char* death;
  } languages[] = {{"lang ru", "Пройдено: 0м", "Вы погибли от голода"},
                   {"lang ja", "走行距離: 0m", "ゲームオーバー 餓死"},
                   {"lang es", "Recorrido: 0m", "Has muerto de hambre"},
                   {"lang en", "Trip: 0m", "You died of starvation"}};
  FPSController* player = UiGameRun::Player();
  ASSERT_NE(player, nullptr);
  // Without physics moving the body, the distance stays at zero, which the "0m" in each expected
  // trip line relies on.
  player->Body()->SetIsKinematic(true);  // stays on the trip's start
  player->GetTransform()->SetPosition(ObjectAt("TripStart")->GetTransform()->Position());
  game.Console().Execute("die hunger");
  game.Frames(1);
  ASSERT_TRUE(GameOverUI::Instance()->IsShown());
  // The game-over screen stays up throughout, so each pass checks that text already on display is
  // translated again, not just text set when the screen opens.
  for (const Case& c : languages) {
    game.Console().Execute(c.command);
    game.Frames(1);  // the head-up display refreshes in its frame, the game-over screen at once
    EXPECT_EQ(At<UI::Text>("HUD", "Trip/Text")->text, c.trip);
    EXPECT_EQ(At<UI::Text>("GameOver", "Panel/Death")->text, c.death);
  }
  game.Console().Execute("lang xx");
  EXPECT_TRUE(game.log.Contains("lang: unknown language \"xx\" (ru, en, es or ja)"));

  GameOverUI::Instance()->ReviveButton();  // no advertisement yet: revived at once
  // Reviving already refills both values, so they are lowered first; otherwise the two checks for
  // 100 would pass even if the command did nothing.
  player->SetFood(3);
  player->SetHealth(40);
  game.Console().Execute("feed");
  EXPECT_EQ(player->Food(), 100);
  EXPECT_EQ(player->Health(), 100);
  // With no cause given and food at 100, the death counts as Killed, unlike "die hunger" above.
  game.Console().Execute("die");
  game.Frames(1);
  EXPECT_EQ(player->DeathType(), GameOverType::Killed);
  // The rejected language above must not have been counted as an error either.
  EXPECT_EQ(game.Errors(), 0) << game.Problems();
}

TEST(FaceToCamera, TurnsTheLabelsFrontToTheCamera) {
  Runtime runtime;
  GameObject* cam = GameObject::Create("Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Engine::Camera>();
  GameObject* label = GameObject::Create("Label");
  label->AddComponent<FaceToCamera>();
  struct Case {
    Vec3 camera, label;
  } cases[] = {
      {Vec3(0), Vec3(0, 0, 5)}, {Vec3(0), Vec3(5, 0, 0)}, {Vec3(1, 2, 3), Vec3(1, 2, -7)}, {Vec3(0), Vec3(3, 4, 0)}};
  for (const Case& c : cases) {
    cam->GetTransform()->SetPosition(c.camera);
    label->GetTransform()->SetPosition(c.label);
    runtime.Tick(0.02f);
    // Forward points from the camera to the label, away from the viewer: a camera at (0, 0, 0) and
    // a label at (3, 4, 0) give (0.6, 0.8, 0).
    const Vec3 want = glm::normalize(c.label - c.camera);
    // For unit vectors a dot product of 1 means the same direction; this tolerance allows about
    // 0.8 degrees.
    EXPECT_NEAR(glm::dot(label->GetTransform()->Forward(), want), 1.0f, 1e-4f);
  }
}

}  // namespace
}  // namespace UiGame
