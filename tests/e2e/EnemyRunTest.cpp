// An enemy of a real village, end to end on the real game scene with keys and
// mouse only: the player takes a pistol (a loot template) lying behind a house
// near an idle villager, who turns aggressive, runs round the house to him
// over the navigation mesh and aims; the player misses a few shots into the
// sky, hits it, the gun reloads mid-fight, and the villager falls as a ragdoll
// that comes to rest on the ground.
//
// With RW_SHOTS_DIR set (under a display, e.g. xvfb-run) it also draws the
// chase and the fallen figure into that folder.

#include <fmt/format.h>

#include <memory>

#include "engine/content/AssetDatabase.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "game/interaction/InteractionManager.h"
#include "game/items/CharacterRagdoll.h"
#include "game/items/Enemy.h"
#include "game/items/Gun.h"
#include "game/items/Item.h"
#include "game/world/Segment.h"
#include "game/world/SegmentSpawner.h"
#include "tests/e2e/PlayerBot.h"
#include "tests/e2e/ShotWindow.h"
#include "tests/support/AnalyticsLog.h"

namespace E2E {
namespace {

constexpr int kVillageCell = 20;  // the first village, 1,000 m down the road
constexpr float kSegmentX = 50.0f * kVillageCell;

std::string Text(const Vec3& v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }

// The ground-plane footprint of a box.
struct Footprint {
  Vec2 min, max;
  bool Contains(const Vec3& p, float margin = 0) const {
    return p.x > min.x - margin && p.x < max.x + margin && p.z > min.y - margin && p.z < max.y + margin;
  }
  // Whether the segment a-b on the ground crosses the footprint (sampled finely).
  bool Crosses(const Vec3& a, const Vec3& b) const {
    for (int i = 0; i <= 200; ++i)
      if (Contains(a + (b - a) * (static_cast<float>(i) / 200.0f))) return true;
    return false;
  }
};


class EnemyRun : public ::testing::Test {
 protected:
  void Shot(const std::string& name) { shots.Shot(game, name); }
  void Click() {
    game.Input().InjectMouseButton(0, true);
    game.Frames(1);
    game.Input().InjectMouseButton(0, false);
    game.Frames(1);
  }

  // Set-up in code: the player is put down behind the village's north-west
  // house (a 1 km walk would prove nothing here) and a pistol from the loot
  // table is laid on the ground there. Everything after is keys and mouse.
  void SetUp() override {
    ASSERT_TRUE(game.started);
    game.Load(1);
    game.Frames(60);
    player = FPSController::Instance();
    ASSERT_NE(player, nullptr);
    player->GetTransform()->SetPosition(Vec3(kSegmentX - 17, 0.2f, 26));
    game.Frames(20);  // the village's row streams in, one segment a frame
    NavMesh* mesh = NavMesh::Find();
    ASSERT_NE(mesh, nullptr);
    mesh->WaitForBuilds();
    game.Frames(5);
    for (auto& s : SegmentSpawner::Instance()->Segments())
      if (s->GridPos.x == kVillageCell) village = s.Get();
    ASSERT_NE(village, nullptr);
    ASSERT_TRUE(mesh->HasTile(village->GridPos));

    // The house at (-16, 14) and the villager in front of it at (-10, 9.5).
    for (BoxCollider* box : village->GetGameObject()->GetComponentsInChildren<BoxCollider>())
      if (box->GetGameObject()->Name() == "House" && box->GetBounds().Contains(Vec3(kSegmentX - 16, 2, 14)))
        house = {Vec2(box->GetBounds().Min().x, box->GetBounds().Min().z),
                 Vec2(box->GetBounds().Max().x, box->GetBounds().Max().z)};
    ASSERT_LT(house.min.x, house.max.x) << "the village has its north-west house";
    for (Enemy* e : village->GetGameObject()->GetComponentsInChildren<Enemy>())
      if (glm::distance(e->GetTransform()->Position(), Vec3(kSegmentX - 10, 0, 9.5f)) < 0.5f) enemy = e;
    ASSERT_NE(enemy, nullptr) << "the villager by the house";
    ASSERT_TRUE(enemy->Agent()->IsOnNavMesh());

    GameObject* t = AssetDatabase::Get().LoadTemplate("templates/items/pistol.json");
    ASSERT_NE(t, nullptr);
    pistol = Instantiate(t, Vec3(kSegmentX - 17, 0.3f, 22), Math::Euler(0, 90, 0))->GetComponent<Gun>();
    ASSERT_NE(pistol, nullptr);
    game.Frames(60);  // it settles on the grass
    bot = std::make_unique<PlayerBot>(PlayerBot{game, player});
  }

  ShotWindow shots;  // before the runtime
  GameRun game;
  TestSupport::AnalyticsLog analytics;
  std::unique_ptr<PlayerBot> bot;
  FPSController* player = nullptr;
  Segment* village = nullptr;
  Footprint house;
  Enemy* enemy = nullptr;
  Gun* pistol = nullptr;
};

TEST_F(EnemyRun, AVillagerChasesRoundAHouseAimsAndFallsToThePistol) {
  // Take the pistol with F: an item picked up within 20 m provokes the villager.
  Item* item = pistol->GetItem();
  const Vec3 lying = pistol->GetTransform()->Position();
  ASSERT_TRUE(bot->WalkTo(Vec3(lying.x, 0, lying.z + 1.8f)));
  bot->AimAt(item->PointTarget()->Position());
  ASSERT_TRUE(InteractionManager::Instance()->IsFoundAny()) << "the pistol is under the cross-hair";
  EXPECT_EQ(enemy->CurrentState(), Enemy::State::Idle) << "idle until provoked";
  bot->PressF();
  ASSERT_TRUE(item->IsEquipped());
  EXPECT_EQ(enemy->CurrentState(), Enemy::State::Aggressive);

  // The house stands between them: the way round it, never through it.
  const Vec3 start = enemy->GetTransform()->Position();
  const Vec3 eye = player->Camera()->GetTransform()->Position();
  EXPECT_TRUE(house.Crosses(start, player->GetTransform()->Position())) << "the straight line runs through the house";
  NavMeshAgent* agent = enemy->Agent();
  ASSERT_TRUE(agent->HasPath());
  const std::vector<Vec3> corners = agent->PathCorners();
  EXPECT_GE(corners.size(), 3u) << "a turn at the house's corner";
  for (size_t i = 1; i < corners.size(); ++i)
    EXPECT_FALSE(house.Crosses(corners[i - 1], corners[i])) << Text(corners[i - 1]) << " - " << Text(corners[i]);

  // It runs until close, then stands and aims; it never stands in the house.
  bool ran = false, firing = false, shotChase = false;
  float nearestToHouse = 1e9f;
  for (int i = 0; i < 60 * 15 && !firing; ++i) {
    bot->Look(enemy->GetTransform()->Position() + Vec3(0, 1.2f, 0));
    game.Frames(1);
    const Vec3 at = enemy->GetTransform()->Position();
    ASSERT_FALSE(house.Contains(at)) << "frame " << i << " inside the house at " << Text(at);
    nearestToHouse = std::min(nearestToHouse, glm::distance(Vec2(at.x, at.z), Vec2(house.max.x, house.max.y)));
    ran = ran || enemy->GetAnimator()->CurrentStateName() == "Run";
    // Drawn once it has come round the corner, in the open and still running.
    if (ran && !shotChase && glm::distance(at, player->GetTransform()->Position()) < 10 &&
        !house.Crosses(at, player->GetTransform()->Position())) {
      Shot("enemy_chasing");
      shotChase = true;
    }
    firing = enemy->GetAnimator()->GetBool(Enemy::IsFiringHash);
  }
  ASSERT_TRUE(ran) << "it ran";
  ASSERT_TRUE(firing) << "it came close enough to fire; at " << Text(enemy->GetTransform()->Position());
  EXPECT_LT(nearestToHouse, 3.0f) << "it went round the house's corner";
  EXPECT_LT(glm::distance(enemy->GetTransform()->Position(), player->GetTransform()->Position()), 6.5f);
  game.Frames(30);
  EXPECT_EQ(enemy->GetAnimator()->CurrentStateName(), "Fire");
  EXPECT_FALSE(enemy->IsKilled());

  // Six shots into the sky miss; the rest of the magazine hits, the gun
  // reloads, and the next shots kill.
  const int framesPerShot = static_cast<int>(pistol->FireDelay() / kDt) + 2;
  bot->AimAt(eye + Vec3(0, 12, 8));
  for (int shot = 0; shot < 6; ++shot) {
    Click();
    game.Frames(framesPerShot);
  }
  EXPECT_EQ(pistol->MagazineAmmo, 3);
  EXPECT_FLOAT_EQ(enemy->Health(), 50.0f) << "missed";
  Transform* chest = enemy->GetTransform()->Find("Figure/Hips/Spine/Chest");
  ASSERT_NE(chest, nullptr);
  BoxCollider* chestBox = chest->GetGameObject()->GetComponent<BoxCollider>();
  ASSERT_NE(chestBox, nullptr);
  // The shot leaves the muzzle along the view, below and beside the eye: the
  // cross-hair is laid that far off the chest so the shot's line meets it.
  const auto chestAim = [&] {
    return chestBox->GetBounds().Center() + (player->Camera()->GetTransform()->Position() - pistol->BulletPos()->Position());
  };
  bot->AimAt(chestAim, 20);
  bool reloaded = false;
  for (int shot = 0; shot < 12 && !enemy->IsKilled(); ++shot) {
    if (pistol->IsReloading()) {
      reloaded = true;
      for (int i = 0; i < 120 && pistol->IsReloading(); ++i) game.Frames(1);
      bot->AimAt(chestAim, 5);
    }
    Click();
    game.Frames(framesPerShot);
  }
  EXPECT_TRUE(reloaded) << "the gun reloaded during the fight";
  ASSERT_TRUE(enemy->IsKilled()) << "health " << enemy->Health();
  EXPECT_EQ(pistol->MagazineAmmo, 7) << "three hits, a reload, two hits";
  EXPECT_EQ(analytics.Count("killed enemy"), 1);
  CharacterRagdoll* ragdoll = enemy->Ragdoll();
  ASSERT_NE(ragdoll, nullptr);
  EXPECT_TRUE(ragdoll->IsOn());
  EXPECT_FALSE(agent->Enabled());

  // It falls over and is laid to rest on the ground.
  for (int i = 0; i < 60 * 10 && !ragdoll->IsAtRest(); ++i) game.Frames(1);
  EXPECT_TRUE(ragdoll->IsAtRest());
  Transform* hips = enemy->GetTransform()->Find("Figure/Hips");
  ASSERT_NE(hips, nullptr);
  EXPECT_LT(hips->Position().y, 0.4f) << "hips at " << Text(hips->Position());
  EXPECT_FALSE(house.Contains(hips->Position()));
  bot->AimAt(hips->Position(), 5);
  Shot("enemy_ragdoll");
  EXPECT_EQ(analytics.Count("killed enemy"), 1) << "killed once";
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

}  // namespace
}  // namespace E2E
