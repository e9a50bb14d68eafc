// The real game scene, headless, with keys and mouse only: walk to the pistol
// lying by the start, take it with F, shoot a figure standing ahead until the
// magazine is empty, watch the gun reload from its reserve, and shoot again.

#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Text.h"
#include "game/interaction/InteractionManager.h"
#include "game/items/AmmoDisplay.h"
#include "game/items/Enemy.h"
#include "game/items/Gun.h"
#include "game/player/FPSController.h"
#include "tests/e2e/GameRun.h"

namespace E2E {
namespace {

class GunRun : public ::testing::Test {
 protected:
  void SetUp() override {
    game.Load(1);
    player = FPSController::Instance();
    manager = InteractionManager::Instance();
    display = AmmoDisplay::Instance();
    // A fatal failure in SetUp keeps the test body from running, so the helpers can use these
    // pointers unchecked.
    ASSERT_TRUE(player && manager && display && display->Label());
    for (Gun* gun : FindObjectsOfType<Gun>())
      if (gun->GetItem() && gun->GetItem()->ID == "pistol") pistol = gun;
    ASSERT_NE(pistol, nullptr) << "the game scene places a pistol by the start";
    game.Frames(60);  // the row streams in, the bodies settle
  }

  // The view turns by the mouse alone: each frame closes half the angle to the point.
  void Look(const Vec3& point, bool level = false) {
    // The offset is taken into the body's space, so yaw is already relative to the heading, while
    // pitch still needs the current pitch subtracted. Positive pitch looks down: a point 1 m ahead
    // and 1 m below gives 45 degrees.
    Transform* cam = player->Camera()->GetTransform();
    const Vec3 d = glm::inverse(player->GetTransform()->Rotation()) * (point - cam->Position());
    const float yawError = glm::degrees(std::atan2(d.x, d.z));
    const float pitch = level ? 0 : glm::degrees(std::atan2(-d.y, glm::length(Vec2(d.x, d.z))));
    const float degreesPerPixel = 0.1f * 2.0f * player->Sensitivity();
    game.Input().InjectMouseDelta(Vec2(yawError, -(pitch - player->Pitch())) * (0.3f / degreesPerPixel));
  }
  float AimError(const Vec3& point) const {
    Transform* cam = player->Camera()->GetTransform();
    // Rounding can push the dot product just past 1, where acos gives NaN; NaN > 0.3 is false, so
    // AimAt would count that frame as on target.
    return glm::degrees(
        std::acos(Math::Clamp(glm::dot(cam->Forward(), glm::normalize(point - cam->Position())), -1, 1)));
  }
  // Needs five frames in a row within 0.3 degrees, so a view swinging past the point does not
  // count. After 300 frames it gives up without failing, leaving the caller's checks to notice.
  void AimAt(const Vec3& point) {
    int still = 0;
    for (int i = 0; i < 300 && still < 5; ++i) {
      if (AimError(point) > 0.3f) {
        Look(point);
        still = 0;
      } else {
        ++still;
      }
      game.Frames(1);
    }
    game.Frames(10);
  }
  void WalkTo(const Vec3& goal) {
    for (int i = 0; i < 60 * 20; ++i) {
      const Vec3 at = player->GetTransform()->Position();
      if (glm::length(Vec2(goal.x - at.x, goal.z - at.z)) < 0.35f) break;
      Look(goal, true);
      // W is held only while the heading is within 20 degrees of the goal. The goal is raised to
      // eye height, otherwise the downward angle would grow on approach and stop the walk.
      game.Key(KeyCode::W, AimError(Vec3(goal.x, player->Camera()->GetTransform()->Position().y, goal.z)) < 20);
      game.Frames(1);
    }
    game.Key(KeyCode::W, false);
    game.Frames(30);
  }
  void PressF() {
    game.Key(KeyCode::F, true);
    game.Frames(1);
    game.Key(KeyCode::F, false);
    game.Frames(5);
  }
  void Click() {
    game.Input().InjectMouseButton(0, true);
    game.Frames(1);
    // The button needs a frame released, or the next Click would not be a new press.
    game.Input().InjectMouseButton(0, false);
    game.Frames(1);
  }
  std::string Label() const { return display->Label()->GetText(); }

  GameRun game;
  FPSController* player = nullptr;
  InteractionManager* manager = nullptr;
  AmmoDisplay* display = nullptr;
  Gun* pistol = nullptr;
};

TEST_F(GunRun, TakeThePistolEmptyItIntoAFigureAndItReloadsFromItsReserve) {
  Item* item = pistol->GetItem();
  const Vec3 lying = pistol->GetTransform()->Position();
  WalkTo(Vec3(lying.x, 0, lying.z - 1.8f));
  AimAt(item->PointTarget()->Position());
  ASSERT_TRUE(manager->IsFoundAny()) << "the pistol is under the cross-hair";
  EXPECT_FALSE(display->Label()->GetGameObject()->ActiveSelf()) << "no label before a gun is in hand";
  PressF();
  ASSERT_TRUE(item->IsEquipped());
  EXPECT_TRUE(display->Label()->GetGameObject()->ActiveSelf());
  EXPECT_EQ(Label(), "9/9 ammo");

  // A figure standing 7 m ahead, across the line of fire.
  const Vec3 eye = player->Camera()->GetTransform()->Position();
  const Vec3 ahead = glm::normalize(Vec3(player->GetTransform()->Forward().x, 0, player->GetTransform()->Forward().z));
  GameObject* figure = GameObject::Create("Target");
  // The 1.8 m box is centred at 0.9 m, so it spans heights 0 to 1.8.
  figure->GetTransform()->SetPosition(Vec3(eye.x, 0.9f, eye.z) + ahead * 7.0f);
  figure->GetTransform()->SetRotation(Math::LookRotation(-ahead));
  figure->AddComponent<BoxCollider>()->SetSize(Vec3(0.8f, 1.8f, 0.4f));
  Enemy* enemy = figure->AddComponent<Enemy>();
  // Nine shots of 10 leave 10 health, so the figure outlasts the first magazine and the tenth shot
  // brings it to 0.
  enemy->SetHealth(100);
  AimAt(figure->GetTransform()->Position() + Vec3(0, 0.3f, 0));
  game.Frames(20);  // the carried gun settles along the view

  // The cast drops a fraction of a frame; the two added frames keep the next click clear of the
  // fire delay.
  const int framesPerShot = static_cast<int>(pistol->FireDelay() / kDt) + 2;
  for (int shot = 1; shot <= 9; ++shot) {
    Click();
    game.Frames(framesPerShot);
    EXPECT_FLOAT_EQ(enemy->Health(), 100.0f - 10.0f * static_cast<float>(shot)) << "shot " << shot;
  }
  EXPECT_EQ(pistol->MagazineAmmo, 0);
  EXPECT_TRUE(pistol->IsReloading()) << "an empty magazine with a reserve reloads by itself";
  Click();  // nothing while reloading
  EXPECT_FLOAT_EQ(enemy->Health(), 10.0f);

  game.Frames(static_cast<int>(1.3f / kDt));
  EXPECT_FALSE(pistol->IsReloading());
  EXPECT_EQ(pistol->MagazineAmmo, 9);
  // The reload moved all 9 reserve rounds into the magazine, the first number on the label.
  EXPECT_EQ(pistol->Ammo, 0);
  EXPECT_EQ(Label(), "9/0 ammo");
  Click();
  game.Frames(framesPerShot);
  EXPECT_FLOAT_EQ(enemy->Health(), 0.0f);
  EXPECT_EQ(Label(), "8/0 ammo");
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

}  // namespace
}  // namespace E2E
