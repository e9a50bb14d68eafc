// Enemies: provocation by an item picked up nearby, the chase rule and its
// log line, five shots to a ragdoll, turning while idle, and the static
// subscription left behind by none once an enemy is gone. The navigation
// agent here is never on a mesh, so these cover the figure's side only.

#include <gtest/gtest.h>

#include "engine/content/AssetDatabase.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/boot/GameBoot.h"
#include "game/input/PlayerInput.h"
#include "game/items/Enemy.h"
#include "game/items/Item.h"
#include "game/platform/AnalyticsIntegration.h"
#include "game/player/FPSController.h"
#include "tests/support/AnalyticsLog.h"
#include "tests/support/Recorder.h"

namespace EnemyTests {
namespace {

using namespace Engine;
using namespace Rustwind;

// The status line is a debug line: on for these tests, off again after.
struct DebugLog {
  DebugLog() { Log::SetDebugEnabled(true); }
  ~DebugLog() { Log::SetDebugEnabled(false); }
};

struct EnemyWorld {
  DebugLog debug;
  TestSupport::World w;
  TestSupport::AnalyticsLog analytics;
  LogCapture log;
  FPSController* player = nullptr;

  EnemyWorld() {
    GameBoot::RegisterComponents();
    w.Make("Analytics")->AddComponent<AnalyticsIntegration>();
    player = w.Make("Player")->AddComponent<FPSController>();  // no body: it stays where it is put
    w.Make("PlayerInput")->AddComponent<PlayerInput>();
  }

  // An enemy with a component's defaults, the game's controller and the
  // figure, activated as content would be; with one ragdoll body on request.
  Enemy* MakeEnemy(Vec3 at, bool ragdoll = false) {
    AssetDatabase& db = AssetDatabase::Get();
    GameObject* go = w.Make("Enemy");
    go->SetActive(false);
    go->GetTransform()->SetPosition(at);
    auto* enemy = go->AddComponent<Enemy>();
    go->AddComponent<NavMeshAgent>();
    go->AddComponent<Animator>()->SetController(db.LoadAsset<AnimatorController>("animations/enemy.controller.json"));
    GameObject* figure = Instantiate(db.LoadTemplate("templates/enemies/figure.json"), go->GetTransform());
    figure->SetName("Figure");
    if (ragdoll) {
      GameObject* hips = figure->GetTransform()->Find("Hips")->GetGameObject();
      auto* body = hips->AddComponent<Rigidbody>();
      hips->AddComponent<BoxCollider>()->SetSize(Vec3(0.3f, 0.2f, 0.2f));
      auto* parts = figure->AddComponent<CharacterRagdoll>();
      *CharacterRagdoll::StaticType().FindField("_rigidbodies")->As<std::vector<Ref<Rigidbody>>>(parts) = {body};
    }
    go->SetActive(true);
    return enemy;
  }
  int Lines(const std::string& prefix) const {
    int n = 0;
    for (auto& l : log.Lines()) n += l.text.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

TEST(Enemy, AnItemPickedUpWithinTwentyMetresProvokesIt) {
  struct Case {
    float x;
    Enemy::State state;
  };
  for (const Case& c : {Case{20.0f, Enemy::State::Aggressive}, Case{20.01f, Enemy::State::Idle}}) {
    EnemyWorld t;
    Enemy* enemy = t.MakeEnemy(Vec3(c.x, 0, 0));
    EXPECT_EQ(enemy->CurrentState(), Enemy::State::Idle);
    Item::OnItemPickedUp.Invoke();  // any item, anywhere
    EXPECT_EQ(enemy->CurrentState(), c.state) << c.x;
    EXPECT_FALSE(enemy->Agent()->IsStopped());
  }
}

TEST(Enemy, AggressiveRunsOnlyBetweenItsDistancesAndLogsEachFrame) {
  struct Case {
    float distance;
    bool inCar;
    bool running;
    bool firing;
    const char* line;
  };
  const Case cases[] = {
      {15.0f, false, true, false, "dist: 15 shouldRun: True _playerInCar: False _state: Aggressive agent: False"},
      // In a car the enemy stops 10 m short, and 8 m is not close enough to fire.
      {8.0f, true, false, false, "dist: 8 shouldRun: False _playerInCar: True _state: Aggressive agent: False"},
      {31.0f, false, false, false, "dist: 31 shouldRun: False _playerInCar: False _state: Aggressive agent: False"},
      {0.05f, false, false, true, "dist: 0.05 shouldRun: False _playerInCar: False _state: Aggressive agent: False"},
  };
  for (const Case& c : cases) {
    EnemyWorld t;
    Enemy* enemy = t.MakeEnemy(Vec3(0, 0, c.distance));
    enemy->ChangeState(Enemy::State::Aggressive);
    t.player->IsInCar = c.inCar;
    PlayerInput::Instance()->OnChangedState.Invoke();
    EXPECT_EQ(enemy->PlayerInCar(), c.inCar);
    t.w.Frames(2);
    Animator* animator = enemy->GetAnimator();
    EXPECT_EQ(animator->GetBool(Enemy::IsRunningHash), c.running) << c.distance;
    EXPECT_EQ(animator->GetBool(Enemy::IsFiringHash), c.firing) << c.distance;
    EXPECT_EQ(t.log.Count(LogLevel::Debug, c.line), 2) << c.line;
    // Off the mesh the agent is never sent anywhere.
    EXPECT_EQ(enemy->Agent()->Destination(), Vec3(0));
  }
}

TEST(Enemy, ShotFiveTimesItDiesOnceAndFallsAsARagdoll) {
  EnemyWorld t;
  Enemy* enemy = t.MakeEnemy(Vec3(0, 0, 12), /*ragdoll=*/true);
  Rigidbody* body = enemy->GetTransform()->Find("Figure/Hips")->GetGameObject()->GetComponent<Rigidbody>();
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_FALSE(body->UseGravity());
  Animator* animator = enemy->GetAnimator();

  enemy->SetHealth(enemy->Health() - 10);
  EXPECT_FLOAT_EQ(enemy->Health(), 40);
  EXPECT_EQ(enemy->CurrentState(), Enemy::State::Aggressive);
  EXPECT_TRUE(animator->GetBool(Enemy::HitHash));
  t.w.Frames(1);
  EXPECT_EQ(animator->CurrentStateName(), "Hit");
  EXPECT_FALSE(animator->GetBool(Enemy::HitHash));

  for (int hit = 2; hit <= 4; ++hit) enemy->SetHealth(enemy->Health() - 10);
  EXPECT_FALSE(enemy->IsKilled());
  EXPECT_EQ(t.analytics.Count("killed enemy"), 0);
  enemy->SetHealth(enemy->Health() - 10);  // the fifth: 0 is at or below 0.1
  EXPECT_TRUE(enemy->IsKilled());
  EXPECT_TRUE(animator->GetBool(Enemy::DiedHash));
  EXPECT_FALSE(enemy->Agent()->Enabled());
  EXPECT_FALSE(body->IsKinematic());
  EXPECT_TRUE(body->UseGravity());
  EXPECT_EQ(t.analytics.Count("killed enemy"), 1);
  t.w.Frames(1);
  EXPECT_EQ(animator->CurrentStateName(), "Died");

  // Dead is final: another damaging write counts no second kill, plays no
  // flinch, and the per-frame rule (and its line) has stopped.
  const int lines = t.Lines("dist: ");
  enemy->SetHealth(-5);
  t.w.Frames(3);
  EXPECT_EQ(t.analytics.Count("killed enemy"), 1);
  EXPECT_EQ(animator->CurrentStateName(), "Died");
  EXPECT_EQ(t.Lines("dist: "), lines);
}

TEST(Enemy, IdleTurnsTowardThePlayerAtItsRotationSpeedTiltingToo) {
  EnemyWorld t;
  Enemy* enemy = t.MakeEnemy(Vec3(0, 0, 0));
  Transform* self = enemy->GetTransform();
  t.player->GetTransform()->SetPosition(Vec3(10, 0, 0));  // 90 degrees to its right
  t.w.Frames(1, 0.02f);
  EXPECT_NEAR(Math::Angle(Math::Identity(), self->Rotation()), 120.0f * 0.02f, 0.01f);
  t.w.Frames(40, 0.02f);  // 0.8 s at 120 degrees a second is past 90: it lands on the player
  EXPECT_NEAR(glm::dot(self->Forward(), Vec3(1, 0, 0)), 1.0f, 1e-4f);
  t.player->GetTransform()->SetPosition(Vec3(10, 10, 0));
  t.w.Frames(30, 0.02f);
  EXPECT_NEAR(glm::dot(self->Forward(), glm::normalize(Vec3(1, 1, 0))), 1.0f, 1e-4f);
  // Standing on the player's spot it keeps its rotation.
  const Quat before = self->Rotation();
  t.player->GetTransform()->SetPosition(self->Position());
  t.w.Frames(3, 0.02f);
  EXPECT_NEAR(Math::Angle(before, self->Rotation()), 0.0f, 1e-3f);
}

TEST(Enemy, ADestroyedEnemyLeavesTheStaticItemEventAndThePlayersEvent) {
  EnemyWorld t;
  const size_t items = Item::OnItemPickedUp.Count();
  const size_t seats = PlayerInput::Instance()->OnChangedState.Count();
  Enemy* enemy = t.MakeEnemy(Vec3(0, 0, 5));
  EXPECT_EQ(Item::OnItemPickedUp.Count(), items + 1);
  EXPECT_EQ(PlayerInput::Instance()->OnChangedState.Count(), seats + 1);
  Destroy(enemy->GetGameObject());
  EXPECT_EQ(Item::OnItemPickedUp.Count(), items);
  EXPECT_EQ(PlayerInput::Instance()->OnChangedState.Count(), seats);
  // An item picked up (or a seat taken) afterwards touches nothing freed.
  Item::OnItemPickedUp.Invoke();
  PlayerInput::Instance()->OnChangedState.Invoke();
}

}  // namespace
}  // namespace EnemyTests
