// The tiled mesh on small scenes: paths around what the colliders put in the
// way, tiles that meet at their edges, requests dropped while building, and
// the same answers 1,000 km down the road.
#include <gtest/gtest.h>

#include "NavTestSupport.h"

using namespace Engine;
using namespace NavTest;

namespace {

// A wall across the way from (-8, 0) to (8, 0): 4 m thick along x, 10 m long
// along z, and too tall for its top to be taken for the nearest ground.
constexpr float kWallX = 0, kWallZ = 0, kWallHalfX = 2, kWallHalfZ = 5;
const Vec3 kWall{2 * kWallHalfX, 3, 2 * kWallHalfZ};

TEST(NavMesh, APathAroundABoxGoesAroundItNeverThrough) {
  Runtime rt;
  Ground();
  Block(kWallX, kWallZ, kWall);
  ASSERT_TRUE(BuildTiles(rt, {{0, 0}}));

  std::vector<Vec3> corners;
  ASSERT_TRUE(NavMesh::Get().CalculatePath({-8, 0, 1}, {8, 0, -1}, corners));
  ASSERT_GE(corners.size(), 3u) << "a straight line would cross the wall";
  EXPECT_LT(glm::distance(corners.front(), Vec3(-8, 0, 1)), 0.2f);
  EXPECT_LT(glm::distance(corners.back(), Vec3(8, 0, -1)), 0.2f);
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    EXPECT_FALSE(SegmentTouchesBox(corners[i], corners[i + 1], kWallX, kWallZ, kWallHalfX, kWallHalfZ, kCornerClearance))
        << "leg " << i << " cuts the wall";
    EXPECT_NEAR(corners[i].y, 0.0f, 0.03f) << "on the ground";
  }
}

TEST(NavMesh, ADestinationOffTheMeshEndsAtTheNearestMeshPoint) {
  Runtime rt;
  Ground();
  Block(kWallX, kWallZ, kWall);
  ASSERT_TRUE(BuildTiles(rt, {{0, 0}}));  // x and z from -25 to 25
  // Walls are kept at the agent's radius, rounded up to whole voxels; the
  // outline around them is simplified by up to about a voxel.
  const NavMeshSettings& set = NavMesh::Get().Settings();
  const float r = std::ceil(set.agentRadius / set.cellSize) * set.cellSize;
  struct Case {
    const char* what;
    Vec3 target;
    Vec3 nearest;  // where the path must end
    float within;
  } cases[] = {
      {"inside the wall, 1 m from its +z face", {0.5f, 0, 4}, {0.5f, 0, kWallHalfZ + r}, 1.5f * set.cellSize},
      {"beyond the built tile", {24, 0, 27}, {24, 0, 25}, 0.1f},
  };
  for (const Case& c : cases) {
    std::vector<Vec3> corners;
    ASSERT_TRUE(NavMesh::Get().CalculatePath({-8, 0, 10}, c.target, corners)) << c.what;
    EXPECT_LT(glm::distance(corners.back(), c.nearest), c.within) << c.what;

    NavMeshAgent* agent = Agent({-8, 0, 10});
    ASSERT_TRUE(agent->SetDestination(c.target)) << c.what;
    EXPECT_LT(glm::distance(agent->PathCorners().back(), c.nearest), c.within) << c.what;
    DestroyImmediate(agent->GetGameObject());
  }
}

TEST(NavMesh, TilesBuiltOneAfterAnotherJoinAtTheirEdges) {
  Runtime rt;
  Ground(0, 0, {300, 1, 60});
  // Made in the streamer's order: each new tile's neighbour is built again.
  for (IVec2 t : {IVec2{1, 0}, IVec2{0, 0}, IVec2{-1, 0}}) ASSERT_TRUE(BuildTiles(rt, {t}));
  EXPECT_EQ(NavMesh::Get().TileCount(), 3);

  std::vector<Vec3> corners;
  ASSERT_TRUE(NavMesh::Get().CalculatePath({-70, 0, 3}, {70, 0, -3}, corners));
  EXPECT_EQ(corners.size(), 2u) << "open ground: one straight leg across three tiles";
  EXPECT_LT(glm::distance(corners.back(), Vec3(70, 0, -3)), 0.05f) << "reached, not cut short at a tile edge";
}

TEST(NavMesh, ASquareReleasedBeforeItsBuildEndsIsDropped) {
  Runtime rt;
  Ground();
  GameObject* wall = Block(kWallX, kWallZ, kWall);
  NavMesh& mesh = NavMesh::Get();
  mesh.RequestTile({0, 0});
  mesh.SubmitRequests();  // the snapshot with the wall is with the worker now
  mesh.RemoveTile({0, 0});
  EXPECT_FALSE(mesh.IsTileRequested({0, 0}));

  // Asked for again once the wall is gone: only the new snapshot may arrive.
  DestroyImmediate(wall);
  mesh.RequestTile({0, 0});
  mesh.WaitForBuilds();
  ASSERT_TRUE(mesh.HasTile({0, 0}));
  EXPECT_EQ(mesh.TileCount(), 1);
  std::vector<Vec3> corners;
  ASSERT_TRUE(mesh.CalculatePath({-8, 0, 1}, {8, 0, -1}, corners));
  EXPECT_EQ(corners.size(), 2u) << "the released build with the wall was joined";

  // And one released for good leaves nothing behind.
  mesh.RequestTile({1, 0});
  mesh.SubmitRequests();
  mesh.RemoveTile({1, 0});
  mesh.WaitForBuilds();
  EXPECT_FALSE(mesh.HasTile({1, 0}));
  EXPECT_EQ(mesh.TileCount(), 1);
}

TEST(NavMesh, AThousandKilometresOutPathsAndHeightsAreAsNearTheStart) {
  struct Run {
    std::vector<Vec3> local;  // corners relative to the scene's own centre
    glm::dvec3 origin;
  };
  auto run = [](float centreX) {
    Runtime rt;
    // The scene hangs under a parent far out, as segments do.
    auto* place = GameObject::Create("Segment");
    place->GetTransform()->SetPosition({centreX, 0, 0});
    Ground(0, 0, {200, 1, 200}, place->GetTransform());
    Block(kWallX, kWallZ, kWall, place->GetTransform());
    NavMesh& mesh = NavMesh::Get();
    const IVec2 tile = mesh.TileOf({centreX, 0, 0});
    EXPECT_TRUE(BuildTiles(rt, {tile}));
    Run out;
    out.origin = mesh.Origin();
    std::vector<Vec3> corners;
    EXPECT_TRUE(mesh.CalculatePath({centreX - 8, 0, 1}, {centreX + 8, 0, -1}, corners));
    for (const Vec3& c : corners) out.local.push_back(c - Vec3(centreX, 0, 0));

    // An agent walks it; its place relative to the segment stays exact.
    NavMeshAgent* agent = Agent({-8, 0, 1}, place->GetTransform());
    EXPECT_TRUE(agent->SetDestination({centreX + 8, 0, -1}));
    EXPECT_TRUE(FramesUntil(rt, [&] { return agent->RemainingDistance() < 0.02f; }, 900));
    const Vec3 end = agent->GetTransform()->LocalPosition();
    EXPECT_NEAR(end.x, 8, 0.03f);
    EXPECT_NEAR(end.z, -1, 0.03f);
    EXPECT_NEAR(end.y, 0, 0.03f);
    return out;
  };
  const Run near = run(0);
  const Run far = run(1'000'000);
  EXPECT_LT(std::abs(far.origin.x - 1'000'000), 1100) << "Detour works near the tiles, not at the world origin";
  ASSERT_EQ(near.local.size(), far.local.size());
  for (size_t i = 0; i < near.local.size(); ++i) {
    // Corners come back as float world positions: 1/16 m apart out there.
    EXPECT_NEAR(near.local[i].x, far.local[i].x, 0.07f) << i;
    EXPECT_NEAR(near.local[i].z, far.local[i].z, 0.07f) << i;
    EXPECT_NEAR(near.local[i].y, far.local[i].y, 0.01f) << i;
    EXPECT_NEAR(far.local[i].y, 0.0f, 0.03f) << i;
  }
}

}  // namespace
