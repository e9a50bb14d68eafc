#pragma once
// The navigation mesh: a runtime service holding a tiled Detour mesh made from
// the static colliders. Tiles are the squares of a grid on the ground plane;
// asking for one takes a snapshot of the colliders in its square and a border
// around it, a worker thread builds it, and the main thread joins the result
// to the mesh. Detour works relative to an origin on the tile grid that moves
// along with the tiles asked for, so it is as exact and as cheap 1,000 km down
// the road as at the start.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"

namespace Engine {

namespace NavDetail {
struct MeshImpl;
}

struct NavMeshSettings {
  float tileSize = 50.0f;           ///< edge of a tile square (m)
  Vec2 gridCorner{-25.0f, -25.0f};  ///< world (x, z) of the corner of tile (0, 0) (m)
  float cellSize = 0.5f;            ///< voxel edge across; a tile is a whole number of them (m)
  float cellHeight = 0.05f;         ///< voxel height (m)
  float agentRadius = 0.4f;         ///< clearance kept from walls (m)
  float agentHeight = 1.8f;         ///< headroom needed (m)
  float agentMaxClimb = 0.45f;      ///< step height walked up (m)
  float agentMaxSlope = 45.0f;      ///< steepest walkable ground (degrees)
  float minY = -100.0f;             ///< lowest world height looked at for geometry (m)
  float maxY = 200.0f;              ///< highest (m)
  int maxTiles = 128;               ///< live tiles at most (a power of two is used)
};

class NavMesh final : public RuntimeSystem {
 public:
  // Before the components' Update, so agents see the tiles joined this frame.
  static constexpr int kSystemOrder = 50;

  NavMesh();
  ~NavMesh() override;

  static NavMesh* Find();
  static NavMesh& Get();

  // Replaces the settings and drops every tile (and every build in progress).
  void Configure(const NavMeshSettings& settings);
  const NavMeshSettings& Settings() const;

  // The grid square a world position lies in.
  IVec2 TileOf(const Vec3& worldPosition) const;
  // Builds the tile from the colliders there at the end of this frame; asked
  // again, it is rebuilt (the old tile stays until the new one replaces it).
  // Neighbours already built are rebuilt too, since their borders now see the
  // new scenery and their edges must meet it.
  void RequestTile(IVec2 tile);
  // Removes the tile at once; a build still under way is dropped when it ends.
  void RemoveTile(IVec2 tile);
  void RemoveAllTiles();

  bool HasTile(IVec2 tile) const;        ///< built and part of the mesh (it may hold no walkable ground)
  bool IsTileRequested(IVec2 tile) const;  ///< asked for and not removed (built or not)
  int TileCount() const;                 ///< tiles built and part of the mesh
  int PendingCount() const;              ///< requests not yet joined to the mesh

  // Takes the snapshots asked for and hands them to the worker (end of frame).
  void SubmitRequests();
  // Joins finished builds to the mesh (start of frame).
  void JoinFinished();
  // Both, then waits until every request is built and joined (tests, tools).
  void WaitForBuilds();

  // Nearest mesh point within `maxDistance` of a world position.
  bool SamplePosition(const Vec3& position, float maxDistance, Vec3& hit) const;
  // The straight path's corners from `from` to the mesh point nearest `to`
  // (up to 4 m from either); false when either end is off the mesh. A target
  // that cannot be reached gives the path to the nearest reachable point.
  bool CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const;

  // Detour's coordinates are world - Origin(): a corner of the tile grid near
  // the tiles in use, moved when a tile is asked for far from it.
  glm::dvec3 Origin() const;
  uint32_t OriginShifts() const;
  // Bumped whenever a tile comes, goes or changes, or the origin moves.
  uint32_t Stamp() const;

  // Milliseconds the worker spent on the last tile it built (for the budget).
  double LastBuildMilliseconds() const;

  void PreUpdate() override;
  void EndFrame() override;

  NavDetail::MeshImpl& Impl() { return *impl_; }
  const NavDetail::MeshImpl& Impl() const { return *impl_; }

 private:
  std::unique_ptr<NavDetail::MeshImpl> impl_;
};

}  // namespace Engine
