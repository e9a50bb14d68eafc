// The mesh follows the real road: the streamer's segments get their tiles with
// no extra content, an agent put on the road stands on the mesh and finds its
// way along it, and driving far on keeps only the tiles of the live segments,
// however many came and went.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/player/FPSController.h"
#include "game/world/SegmentSpawner.h"
#include "tests/e2e/GameRun.h"

namespace {

using namespace Engine;
using namespace Rustwind;

// A frame that gives the build worker a moment, as a real frame's rest would.
void Frames(E2E::GameRun& game, int n) {
  for (int i = 0; i < n; ++i) {
    game.Frames(1);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
}

// An agent on the road at x walks 40 m down it.
void ExpectAnAgentFindsItsWayAlongTheRoad(E2E::GameRun& game, float x) {
  auto* o = GameObject::Create("Walker");
  o->GetTransform()->SetPosition({x, 0.04f, 2});
  auto* agent = o->AddComponent<NavMeshAgent>();
  EXPECT_TRUE(agent->IsOnNavMesh()) << "at x = " << x;
  const Vec3 target(x + 40, 0, -2);
  ASSERT_TRUE(agent->SetDestination(target)) << "at x = " << x;
  EXPECT_LT(glm::distance(agent->PathCorners().back(), target), 0.2f) << "at x = " << x;
  EXPECT_NEAR(agent->RemainingDistance(), glm::distance(Vec3(x, 0, 2), target), 0.5f) << "a clear road";
  Frames(game, 30);
  EXPECT_GT(agent->GetTransform()->Position().x, x + 1) << "walking";
  // The asphalt stands 4 cm proud of the ground: within the mesh's height error.
  EXPECT_NEAR(agent->GetTransform()->Position().y, 0.04f, 0.05f) << "on the road";
  Destroy(o);
  Frames(game, 1);
}

TEST(GameSceneNav, TheStreamedRoadCarriesAgentsAndKeepsOnlyItsLiveTiles) {
  E2E::GameRun game;
  ASSERT_TRUE(game.started);
  game.Load(1);
  Frames(game, 10);  // the row streams in, one segment a frame
  NavMesh* mesh = NavMesh::Find();
  ASSERT_NE(mesh, nullptr) << "the game sets the mesh up itself";
  mesh->WaitForBuilds();
  SegmentSpawner* spawner = SegmentSpawner::Instance();
  ASSERT_NE(spawner, nullptr);
  ASSERT_EQ(spawner->Segments().size(), 5u);
  for (auto& s : spawner->Segments()) EXPECT_TRUE(mesh->HasTile(s->GridPos)) << s->GridPos.x;
  EXPECT_EQ(mesh->TileCount(), 5);
  Transform* player = FPSController::Instance()->GetTransform();
  ExpectAnAgentFindsItsWayAlongTheRoad(game, player->Position().x + 5);

  // Down the road 3 km, a segment at a time: tiles behind go with their
  // segments, and the origin moves along.
  const Vec3 start = player->Position();
  int most = 0;
  for (int step = 1; step <= 60; ++step) {
    player->SetPosition(start + Vec3(50.0f * static_cast<float>(step), 0.2f, 0));
    Frames(game, 3);
    const int cell = spawner->CellOf(player->Position()).x;
    most = std::max(most, mesh->TileCount());
    for (int back = 3; back <= 8; ++back)
      EXPECT_FALSE(mesh->IsTileRequested({cell - back, 0})) << "step " << step << ", " << back << " cells behind";
  }
  EXPECT_LE(most, 6) << "the live row and at most one on its way out";
  EXPECT_GE(mesh->OriginShifts(), 2u);
  mesh->WaitForBuilds();
  for (auto& s : spawner->Segments()) EXPECT_TRUE(mesh->HasTile(s->GridPos)) << s->GridPos.x;
  ExpectAnAgentFindsItsWayAlongTheRoad(game, player->Position().x - 20);
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

}  // namespace
