// Agents on the mesh: walking a path around a wall and arriving, standing
// while stopped, waiting off the mesh for their tile, leaving it with the
// tile, following a target that moves every frame, and keeping their pace
// through a move of the mesh's origin.
#include <gtest/gtest.h>

#include <limits>

#include "NavTestSupport.h"

using namespace Engine;
using namespace NavTest;

namespace {

constexpr float kWallHalfX = 2, kWallHalfZ = 5;
const Vec3 kWall{2 * kWallHalfX, 3, 2 * kWallHalfZ};

TEST(NavMeshAgent, WalksAroundAWallArrivesAndStandsWhileStopped) {
  Runtime rt;
  Ground();
  Block(0, 0, kWall);
  ASSERT_TRUE(BuildTiles(rt, {{0, 0}}));
  NavMeshAgent* agent = Agent({-8, 0, 1});
  agent->speed = 4;
  ASSERT_TRUE(agent->SetDestination({8, 0, -1}));
  ASSERT_TRUE(agent->HasPath());
  const float planned = agent->RemainingDistance();
  EXPECT_GT(planned, 16.5f) << "around the wall, longer than the straight line";
  Transform* t = agent->GetTransform();

  rt.Tick(kDt);  // a first step: from rest it only speeds up
  EXPECT_GT(glm::length(agent->Velocity()), 0.0f);
  EXPECT_LE(glm::length(agent->Velocity()), agent->acceleration * kDt * 1.01f);

  // Stopped: keeps the path, stands.
  agent->SetStopped(true);
  const Vec3 held = t->Position();
  for (int i = 0; i < 30; ++i) rt.Tick(kDt);
  EXPECT_EQ(t->Position(), held);
  EXPECT_TRUE(agent->HasPath());
  EXPECT_EQ(agent->Velocity(), Vec3(0.0f));
  agent->SetStopped(false);

  float fastest = 0;
  int frames = 0;
  Vec3 last = t->Position();
  while (agent->RemainingDistance() > 0.02f && frames < 900) {
    rt.Tick(kDt);
    ++frames;
    const Vec3 p = t->Position();
    EXPECT_FALSE(SegmentTouchesBox(last, p, 0, 0, kWallHalfX, kWallHalfZ, kCornerClearance)) << "frame " << frames;
    EXPECT_NEAR(p.y, 0.0f, 0.03f) << "feet on the ground";
    fastest = std::max(fastest, glm::length(agent->Velocity()));
    last = p;
  }
  EXPECT_LT(glm::distance(t->Position(), Vec3(8, t->Position().y, -1)), 0.03f) << "arrived after " << frames;
  EXPECT_NEAR(fastest, agent->speed, 0.05f);
  EXPECT_LT(frames, (planned / agent->speed + 1.5f) / kDt) << "walked at its pace";
  // It turned toward the way it walked: the last leg goes from beside the wall to +x.
  EXPECT_GT(t->Forward().x, 0.5f);
  EXPECT_NEAR(t->Forward().y, 0.0f, 1e-4f) << "upright";
  // Arrived: it stands.
  for (int i = 0; i < 10; ++i) rt.Tick(kDt);
  EXPECT_EQ(agent->Velocity(), Vec3(0.0f));
}

TEST(NavMeshAgent, WaitsOffTheMeshUntilItsTileIsBuiltAndLeavesWithIt) {
  Runtime rt;
  Ground();
  NavMesh& mesh = NavMesh::Get();
  ASSERT_TRUE(BuildTiles(rt, {{1, 0}}));  // the neighbour only
  NavMeshAgent* agent = Agent({20, 0, 0});  // 5 m from the built tile
  rt.Tick(kDt);
  EXPECT_FALSE(agent->IsOnNavMesh()) << "its own tile is not there yet";
  EXPECT_FALSE(agent->SetDestination({0, 0, 0}));
  EXPECT_FALSE(agent->HasPath());
  for (int i = 0; i < 10; ++i) rt.Tick(kDt);
  EXPECT_EQ(agent->GetTransform()->Position(), Vec3(20, 0, 0)) << "does nothing meanwhile";

  ASSERT_TRUE(BuildTiles(rt, {{0, 0}}));
  EXPECT_TRUE(agent->IsOnNavMesh());
  ASSERT_TRUE(agent->SetDestination({0, 0, 0}));
  for (int i = 0; i < 30; ++i) rt.Tick(kDt);
  EXPECT_LT(agent->GetTransform()->Position().x, 19.0f) << "on its way";

  mesh.RemoveTile({0, 0});
  EXPECT_FALSE(agent->IsOnNavMesh());
  EXPECT_FALSE(agent->HasPath());
  const Vec3 left = agent->GetTransform()->Position();
  for (int i = 0; i < 10; ++i) rt.Tick(kDt);
  EXPECT_EQ(agent->GetTransform()->Position(), left);
  EXPECT_EQ(agent->Velocity(), Vec3(0.0f));

  // Put down elsewhere from outside, on a tile that is there: on the mesh again.
  agent->GetTransform()->SetPosition({40, 0.3f, 2});
  EXPECT_TRUE(agent->IsOnNavMesh());
  EXPECT_FALSE(agent->Warp({10, 0, 0})) << "no tile there";
  EXPECT_TRUE(agent->Warp({45, 0, -3}));
  EXPECT_NEAR(agent->GetTransform()->Position().x, 45, 1e-3f);
}

TEST(NavMeshAgent, FollowsATargetThatMovesEveryFrameAroundAWall) {
  Runtime rt;
  Ground();
  Block(0, 0, kWall);
  ASSERT_TRUE(BuildTiles(rt, {{0, 0}}));
  NavMeshAgent* agent = Agent({-12, 0, 0});
  agent->speed = 2;
  // The target circles the wall once in 20 s, 10 m out; the agent chases it
  // each frame as an enemy chases the player.
  for (int i = 0; i < 1200; ++i) {
    const float a = static_cast<float>(i) * kDt / 20.0f * 2 * Math::kPi;
    const Vec3 target(10 * std::cos(a), 0, 10 * std::sin(a));
    ASSERT_TRUE(agent->SetDestination(target)) << i;
    const Vec3 end = agent->PathCorners().back();
    ASSERT_LT(std::hypot(end.x - target.x, end.z - target.z), 0.3f) << "the path ends at the target, frame " << i;
    for (size_t k = 0; k + 1 < agent->PathCorners().size(); ++k)
      ASSERT_FALSE(SegmentTouchesBox(agent->PathCorners()[k], agent->PathCorners()[k + 1], 0, 0, kWallHalfX,
                                     kWallHalfZ, kCornerClearance))
          << "frame " << i << " leg " << k;
    rt.Tick(kDt);
  }
}

TEST(NavMeshAgent, KeepsItsPaceThroughAMoveOfTheOrigin) {
  Runtime rt;
  Ground(0, 0, {100, 1, 100});
  Ground(1100, 0, {100, 1, 100});
  NavMesh& mesh = NavMesh::Get();
  ASSERT_TRUE(BuildTiles(rt, {{0, 0}}));
  NavMeshAgent* agent = Agent({-20, 0, 0});
  ASSERT_TRUE(agent->SetDestination({20, 0, 0}));
  for (int i = 0; i < 120; ++i) rt.Tick(kDt);

  const uint32_t shifts = mesh.OriginShifts();
  mesh.RequestTile(mesh.TileOf({1100, 0, 0}));  // far enough to move the origin
  EXPECT_EQ(mesh.OriginShifts(), shifts + 1);
  Vec3 last = agent->GetTransform()->Position();
  float longest = 0;
  for (int i = 0; i < 900 && agent->RemainingDistance() > 0.02f; ++i) {
    rt.Tick(kDt);
    const Vec3 p = agent->GetTransform()->Position();
    longest = std::max(longest, glm::distance(p, last));
    last = p;
  }
  EXPECT_TRUE(agent->IsOnNavMesh());
  EXPECT_LT(glm::distance(last, Vec3(20, last.y, 0)), 0.03f);
  EXPECT_LT(longest, agent->speed * kDt * 1.05f) << "no jump when the origin moved";
  mesh.WaitForBuilds();
  EXPECT_TRUE(mesh.HasTile(mesh.TileOf({1100, 0, 0})));
  Vec3 hit;
  ASSERT_TRUE(mesh.SamplePosition({1101, 0.5f, 3}, 1.0f, hit));
  EXPECT_NEAR(hit.y, 0.0f, 0.03f);
  EXPECT_NEAR(hit.x, 1101, 1e-3f);
}

}  // namespace

namespace {

TEST(NavMeshAgent, PositionsThatAreNoNumbersAreRefused) {
  Runtime rt;
  Ground();
  ASSERT_TRUE(BuildTiles(rt, {{0, 0}}));
  NavMeshAgent* agent = Agent({0, 0, 0});
  ASSERT_TRUE(agent->IsOnNavMesh());
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (const Vec3& bad : {Vec3(nan, 0, 0), Vec3(0, inf, 0), Vec3(-inf, 0, 1e30f), Vec3(3e38f, 0, 0)}) {
    EXPECT_FALSE(agent->SetDestination(bad));
    EXPECT_FALSE(agent->Warp(bad));
    NavMesh::Get().RequestTile(NavMesh::Get().TileOf(bad));  // a far tile index, nothing undefined
  }
  EXPECT_EQ(agent->GetTransform()->Position(), Vec3(0, 0, 0));
  // Moved there from outside, it is simply off the mesh; back, it is on again.
  agent->GetTransform()->SetPosition({nan, 0, 0});
  EXPECT_FALSE(agent->IsOnNavMesh());
  rt.Tick(kDt);
  agent->GetTransform()->SetPosition({1, 0, 1});
  EXPECT_TRUE(agent->IsOnNavMesh());
}

}  // namespace
