#pragma once
// Private to the navigation layer: the Detour mesh behind NavMesh, its tile
// bookkeeping and the build worker.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavTileBuilder.h"
#include "engine/physics/StaticGeometry.h"

namespace Engine::NavDetail {

inline glm::dvec3 ToDouble(const Vec3& v) { return glm::dvec3(v); }

struct TileEntry {
  uint64_t id = 0;          // unique over the service's life: tells a released square's late build apart
  uint64_t requested = 0;   // latest request (global sequence)
  uint64_t live = 0;        // request whose build is in the mesh, 0 none yet
  dtTileRef ref = 0;        // the tile in the mesh, 0 when none (or no walkable ground)
  bool built = false;       // a build was joined (it may have held nothing)
  bool waiting = false;     // in the list of snapshots to take
  int inFlight = 0;         // builds handed to the worker and not back yet
};

struct Job {
  int64_t key = 0;
  uint64_t entryId = 0;
  uint64_t request = 0;
  IVec2 originTile{0, 0};  // the origin the snapshot was taken against
  NavMeshSettings settings;
  TileInput input;
};

struct Result {
  int64_t key = 0;
  uint64_t entryId = 0;
  uint64_t request = 0;
  IVec2 originTile{0, 0};
  TileOutput output;
};

inline int64_t KeyOf(IVec2 t) {
  return (static_cast<int64_t>(t.x) << 32) ^ static_cast<int64_t>(static_cast<uint32_t>(t.y));
}
inline IVec2 TileOfKey(int64_t k) {
  return {static_cast<int32_t>(k >> 32), static_cast<int32_t>(static_cast<uint32_t>(k & 0xffffffff))};
}

// A filter that walks every polygon (the mesh has one kind of ground).
struct Filter {
  dtQueryFilter filter;
  Filter() {
    filter.setIncludeFlags(0xffff);
    filter.setExcludeFlags(0);
  }
};

struct MeshImpl {
  MeshImpl();
  ~MeshImpl();

  void Reset(const NavMeshSettings& settings);
  void FreeMesh();
  void Request(IVec2 tile);
  void Remove(IVec2 tile);
  void RemoveAll();
  void Submit();
  void Join();
  void WaitIdle();
  void Rebase(IVec2 newOriginTile);
  void RemoveFromMesh(TileEntry& e);
  void WorkerLoop();

  // Coordinates.
  glm::dvec3 OriginWorld() const;
  Vec3 ToLocal(const Vec3& world) const { return ToLocal(ToDouble(world)); }
  Vec3 ToLocal(const glm::dvec3& world) const { return Vec3(world - OriginWorld()); }
  glm::dvec3 ToWorld(const Vec3& local) const { return OriginWorld() + ToDouble(local); }
  IVec2 WorldTile(const glm::dvec3& world) const;
  bool LocalTileLoaded(const Vec3& local) const;
  // Nearest polygon within the half extents; 0 when none.
  dtPolyRef Nearest(const Vec3& local, const Vec3& halfExtents, Vec3& nearest) const;

  NavMeshSettings settings;
  TileGrid grid;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  Filter filter;
  int maxPolysPerTile = 0;
  IVec2 originTile{0, 0};
  uint32_t originShifts = 0;
  uint32_t generation = 0;  // bumped whenever the Detour mesh is made anew (polygon references start over)
  uint32_t stamp = 1;
  uint64_t nextId = 1;
  uint64_t nextRequest = 1;
  std::unordered_map<int64_t, TileEntry> tiles;
  std::vector<int64_t> waiting;  // snapshots to take at the end of the frame
  int liveTiles = 0;
  StaticTriangles scratch;
  double lastBuildMs = 0;
  bool reportedFull = false;

  // The worker: jobs in, results out, under one lock.
  std::mutex lock;
  std::condition_variable wake;  // work for the worker, or stop
  std::condition_variable idle;  // a result came back
  std::deque<Job> jobs;
  std::vector<Result> results;
  int busy = 0;  // jobs taken by the worker and not yet returned
  bool stopping = false;
  std::thread worker;
};

}  // namespace Engine::NavDetail
