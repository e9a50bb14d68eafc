// The player's arms and view in the real game scene: sitting in the starting
// car puts both hands on its steering wheel and widens the view; getting out
// puts them away; a loose wheel taken up draws the right hand to it.

#include "engine/physics/BoxCollider.h"
#include "game/input/PlayerInput.h"
#include "game/interaction/InteractionManager.h"
#include "game/player/CameraMoveFov.h"
#include "game/player/FPSController.h"
#include "game/player/Hand.h"
#include "game/vehicle/CarInteractable.h"
#include "game/vehicle/CarPartBase.h"
#include "tests/e2e/PlayerBot.h"

namespace E2E {
namespace {

// The arm's position is its middle and its local z scale its length, so half that length along its
// forward axis gives the hand's end: a z scale of 0.8 puts the end 0.4 ahead of the middle.
Vec3 ArmEnd(const Hand* hand) {
  const Transform* arm = hand->Arm();
  return arm->Position() + arm->Forward() * (arm->LocalScale().z * 0.5f);
}

// Each test gets a fresh fixture and so its own game session. The raw pointers are borrowed from
// the loaded scene and hold only while game lives. A failed ASSERT in SetUp keeps the test body
// from running, so the tests use them unchecked.
class HandsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    game.Load(1);
    player = FPSController::Instance();
    game.Frames(60);
    car = GameRun::StarterCar();
    ASSERT_TRUE(player && car);
    ASSERT_TRUE(player->HandL() && player->HandR()) << "the scene gives the player his hands";
    fov = player->Camera()->GetGameObject()->GetComponent<CameraMoveFov>();
    ASSERT_NE(fov, nullptr);
  }
  GameRun game;
  FPSController* player = nullptr;
  CarControllerV2* car = nullptr;
  CameraMoveFov* fov = nullptr;
};

TEST_F(HandsRun, SeatedBothHandsHoldTheWheelAndTheViewWidensOutsideTheyArePutAway) {
  EXPECT_FALSE(player->HandL()->IsShown());
  EXPECT_FALSE(player->HandR()->IsShown());
  EXPECT_NEAR(player->Camera()->FieldOfView(), 60, 0.5f);

  // This also runs 60 frames, so the car has settled before he is seated.
  game.BuildStarterCar();
  // The seat is set directly, with no walk to the door; only getting out goes through a key.
  PlayerInput::Instance()->SetSeat(car->GetGameObject()->GetComponentInChildren<CarInteractable>());
  ASSERT_TRUE(player->IsInCar);
  game.Frames(12);  // 0.2 s
  const SteeringVisualSettings& wheel = car->SVisualSettings();
  ASSERT_TRUE(wheel.HandLTarget && wheel.HandRTarget);
  for (Hand* hand : {player->HandL(), player->HandR()}) {
    const Transform* grip = hand == player->HandL() ? wheel.HandLTarget.Get() : wheel.HandRTarget.Get();
    SCOPED_TRACE(grip->GetGameObject()->Name());
    EXPECT_TRUE(hand->IsShown());
    EXPECT_TRUE(grip->IsChildOf(wheel.SteeringWheel.Get())) << "the grips turn with the wheel";
    EXPECT_LT(glm::distance(ArmEnd(hand), grip->Position()), 0.01f);
    const float length = hand->Arm()->LocalScale().z;
    // The end touching the grip is not enough, since an overstretched arm would pass that too; the
    // length must also stay between 0.4 and 1.1.
    EXPECT_GT(length, 0.4f);
    EXPECT_LT(length, 1.1f) << "an arm's length from the shoulder";
  }
  // The view started near 60, so over 10 degrees must be gained in 12 frames; the next 120 frames
  // bring it to about 90.
  EXPECT_GT(fov->CurrentFov(), 70) << "widening fast";
  game.Frames(120);
  EXPECT_NEAR(player->Camera()->FieldOfView(), 90, 1.0f);
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();  // leaving logs its seat diagnostic

  PlayerBot bot{game, player};
  bot.Press(KeyCode::E);  // out of the car
  ASSERT_FALSE(player->IsInCar);
  // 0.9 s on, the hands must be gone while the view is still above 75, the midpoint between 60 and
  // 90.
  game.Frames(54);
  EXPECT_FALSE(player->HandL()->IsShown());
  EXPECT_FALSE(player->HandR()->IsShown());
  EXPECT_GT(player->Camera()->FieldOfView(), 75) << "narrowing slowly";
}

TEST_F(HandsRun, TakingUpALooseWheelDrawsTheRightHandToItAndLettingGoPutsItAway) {
  // The loose wheel nearest the player; he steps up to 2.3 m from it.
  CarPartBase* wheel = nullptr;
  const Vec3 at = player->GetTransform()->Position();
  // The first match is taken before any distance is compared, so wheel is never dereferenced while
  // null; on a tie the earlier one stays.
  for (CarPartBase* p : FindObjectsOfType<CarPartBase>())
    if (!p->IsPlaced() && p->GetGameObject()->Name() == "wheel" &&
        (!wheel || glm::distance(p->GetTransform()->Position(), at) <
                       glm::distance(wheel->GetTransform()->Position(), at)))
      wheel = p;
  ASSERT_NE(wheel, nullptr);
  const Vec3 lying = wheel->GetTransform()->Position();
  Vec3 away = at - lying;
  // Flattened before normalizing, so 2.3 is measured along the ground.
  away.y = 0;
  // The last term cancels the wheel's own height: lying at 0.3, it adds 0.8, and he stands at 1.1
  // whatever the wheel rests on.
  const Vec3 stand = lying + glm::normalize(away) * 2.3f + Vec3(0, 1.1f - lying.y, 0);
  // Body and transform get the same spot, so neither still holds the old one when the frames run.
  player->Body()->SetPosition(stand);
  player->GetTransform()->SetPosition(stand);
  game.Frames(30);
  PlayerBot bot{game, player};
  bot.AimAt([wheel] { return wheel->GetTransform()->Position(); });
  ASSERT_TRUE(InteractionManager::Instance()->IsFoundAny());
  bot.PressF();
  ASSERT_FALSE(InteractionManager::Instance()->ActiveInteractables().empty()) << "the wheel is carried";
  game.Frames(30);
  Hand* right = player->HandR();
  EXPECT_TRUE(right->IsShown());
  EXPECT_FALSE(player->HandL()->IsShown());
  EXPECT_EQ(right->TargetTransform(), wheel->PointTarget());
  EXPECT_LT(glm::distance(ArmEnd(right), wheel->PointTarget()->Position()), 0.02f);

  // The same key lets go, and the hand must be hidden without further frames being run here.
  bot.PressF();
  EXPECT_TRUE(InteractionManager::Instance()->ActiveInteractables().empty());
  EXPECT_FALSE(right->IsShown());
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

}  // namespace
}  // namespace E2E
