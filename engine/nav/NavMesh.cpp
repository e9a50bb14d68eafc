/*
 * Turns tile requests into a live Detour mesh and answers position and path queries on it. Request
 * marks an entry as waiting, Submit copies the colliders around it into a job, WorkerLoop builds
 * the job on its own thread, and Join puts the finished data into the mesh. The lock guards what
 * both threads touch: jobs, results, busy and stopping; entries, mesh and query stay with the
 * calling thread. Request numbers and entry ids tell Join which results are still wanted. Mesh
 * coordinates count from originTile, so Rebase has to shift each loaded tile when that moves.
 */
#include "engine/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtx/component_wise.hpp>

#include "engine/core/Log.h"
#include "engine/nav/NavMeshDetail.h"

namespace Engine {

using namespace NavDetail;

namespace {

// The origin moves once a tile is asked for this far from it (m); Detour's
// floats then never hold more than a couple of kilometres.
constexpr double kRebaseDistance = 1000.0;
constexpr int kQueryNodes = 2048;
constexpr int kMaxPathPolys = 256;
constexpr int kMaxStraightCorners = 64;

// Rounds up: 100 gives 128, zero or less gives 1, and growth ends at 16384.
int NextPowerOfTwo(int v) {
  int p = 1;
  while (p < v && p < (1 << 14)) p <<= 1;
  return p;
}
// floor(v) as a tile index; NaN and values beyond any tile give a far-away
// index instead of undefined behaviour.
int FloorIndex(double v) {
  // Only NaN differs from itself, and std::clamp would let it through to the cast. Half the
  // minimum leaves room to step to a neighbouring index without overflow.
  if (!(v == v)) return std::numeric_limits<int>::min() / 2;
  return static_cast<int>(std::clamp(std::floor(v), -1e9, 1e9));
}

int Log2(int v) {
  int b = 0;
  while ((1 << b) < v) ++b;
  return b;
}

}  // namespace

// ================================================================ MeshImpl

namespace NavDetail {

MeshImpl::MeshImpl() {
  Reset(NavMeshSettings{});
  worker = std::thread([this] { WorkerLoop(); });
}

// The first block must release the lock before the join, as the worker needs it to finish its
// tile, and before FreeMesh, which locks again in RemoveAll. Once the thread has ended, results
// can be read without the lock; each still owns a Detour buffer.
MeshImpl::~MeshImpl() {
  {
    std::lock_guard<std::mutex> g(lock);
    stopping = true;
    jobs.clear();
  }
  wake.notify_all();
  if (worker.joinable()) worker.join();
  for (Result& r : results) dtFree(r.output.data);
  results.clear();
  FreeMesh();
}

void MeshImpl::FreeMesh() {
  // Entries go first because taking a tile out needs the mesh. The query points into the mesh, so
  // it is freed before it. Detour's free functions accept null, which lets Reset run this on a
  // fresh object.
  RemoveAll();
  dtFreeNavMeshQuery(query);
  query = nullptr;
  dtFreeNavMesh(mesh);
  mesh = nullptr;
}

namespace {
dtNavMesh* MakeMesh(const MeshImpl& m) {
  dtNavMeshParams params{};
  // Zero because tile (0, 0) of the mesh stands for originTile; OriginWorld supplies the offset to
  // the world.
  params.orig[0] = params.orig[1] = params.orig[2] = 0;
  params.tileWidth = params.tileHeight = m.grid.cellSize * static_cast<float>(m.grid.cellsPerTile);
  params.maxTiles = NextPowerOfTwo(std::max(1, m.settings.maxTiles));
  params.maxPolys = m.maxPolysPerTile;
  dtNavMesh* mesh = dtAllocNavMesh();
  if (mesh && dtStatusFailed(mesh->init(&params))) {
    dtFreeNavMesh(mesh);
    mesh = nullptr;
  }
  return mesh;
}
}  // namespace

void MeshImpl::Reset(const NavMeshSettings& s) {
  FreeMesh();
  {
    // Builds for the old settings are of no use any more.
    std::lock_guard<std::mutex> g(lock);
    jobs.clear();
  }
  settings = s;
  grid = GridFor(s);
  // A tile becomes a whole number of cells, so the size asked for is replaced by the real one.
  // WorldTile and the tile width given to Detour have to agree on it.
  settings.tileSize = grid.cellSize * static_cast<float>(grid.cellsPerTile);
  settings.cellSize = grid.cellSize;
  // For 128 tiles this is 7 bits, leaving 22 - 7 = 15 for polygons, or 32768 per tile; with 64
  // tiles or fewer the cap of 16 bits applies.
  const int tileBits = Log2(NextPowerOfTwo(std::max(1, s.maxTiles)));
  // 32-bit polygon references: tile, polygon and at least 10 bits of salt.
  maxPolysPerTile = 1 << std::min(16, 22 - tileBits);
  originTile = {0, 0};
  mesh = MakeMesh(*this);
  query = dtAllocNavMeshQuery();
  if (!mesh || !query || dtStatusFailed(query->init(mesh, kQueryNodes))) {
    Log::Error("[NavMesh] Could not set up the navigation mesh ({} tiles)", s.maxTiles);
    // Mesh and query exist together or not at all: Request checks only the mesh, Nearest and
    // CalculatePath only the query.
    dtFreeNavMeshQuery(query);
    query = nullptr;
    dtFreeNavMesh(mesh);
    mesh = nullptr;
  }
  reportedFull = false;
  // Tells holders of polygon references, such as agents, that those belong to a mesh that is gone.
  ++generation;
  ++stamp;
}

glm::dvec3 MeshImpl::OriginWorld() const {
  const double size = settings.tileSize;
  return {settings.gridCorner.x + originTile.x * size, 0.0, settings.gridCorner.y + originTile.y * size};
}

IVec2 MeshImpl::WorldTile(const glm::dvec3& world) const {
  const double size = settings.tileSize;
  // Floor, not truncation: with the corner at -25 and 50 m tiles, x = 30 gives 1.1 and tile 1, x =
  // -30 gives -0.1 and tile -1. The y of gridCorner is a world z.
  return {FloorIndex((world.x - settings.gridCorner.x) / size), FloorIndex((world.z - settings.gridCorner.y) / size)};
}

bool MeshImpl::LocalTileLoaded(const Vec3& local) const {
  if (!mesh || !std::isfinite(local.x) || !std::isfinite(local.y) || !std::isfinite(local.z)) return false;
  const int tx = FloorIndex(local.x / settings.tileSize);
  const int tz = FloorIndex(local.z / settings.tileSize);
  // A tile whose build gave no data was not added to Detour, so it counts as not loaded here
  // although HasTile reports it.
  return mesh->getTileAt(tx, tz, 0) != nullptr;
}

dtPolyRef MeshImpl::Nearest(const Vec3& local, const Vec3& halfExtents, Vec3& nearest) const {
  if (!query || !std::isfinite(local.x) || !std::isfinite(local.y) || !std::isfinite(local.z)) return 0;
  // Far beyond any tile (or a search box beyond any size) finds nothing.
  if (std::abs(local.x) > 1e7f || std::abs(local.z) > 1e7f || !(glm::compMax(halfExtents) < 1e5f)) return 0;
  dtPolyRef ref = 0;
  float pt[3] = {local.x, local.y, local.z};
  // An empty search box is a success with a zero reference, so the reference is tested as well;
  // nearest keeps its old value then.
  if (dtStatusFailed(query->findNearestPoly(&local.x, &halfExtents.x, &filter.filter, &ref, pt))) return 0;
  if (ref) nearest = Vec3(pt[0], pt[1], pt[2]);
  return ref;
}

void MeshImpl::Request(IVec2 tile) {
  if (!mesh) return;
  // Beyond 100,000 km (or from a position that was no number) there is no road.
  constexpr double kFarthest = 1e8;
  // With 50 m tiles the limit is 2,000,000 tiles out, so the index FloorIndex gives for NaN is
  // turned away here too.
  if (std::abs(tile.x * static_cast<double>(settings.tileSize)) > kFarthest ||
      std::abs(tile.y * static_cast<double>(settings.tileSize)) > kFarthest) {
    Log::Warning("[NavMesh] Tile ({}, {}) is too far out to build; ignored", tile.x, tile.y);
    return;
  }
  const int reach = std::max(1, static_cast<int>(kRebaseDistance / settings.tileSize));
  // With 50 m tiles reach is 20, so a tile 21 squares away becomes the new origin itself. This
  // comes before the entry is made, so Rebase only sees older tiles.
  if (std::abs(tile.x - originTile.x) > reach || std::abs(tile.y - originTile.y) > reach) Rebase(tile);
  auto want = [this](int64_t key, TileEntry& e) {
    // Each ask takes a higher number, even if the tile already waits, but its key is listed once
    // per wait.
    e.requested = nextRequest++;
    if (!e.waiting) {
      e.waiting = true;
      waiting.push_back(key);
    }
  };
  const int64_t key = KeyOf(tile);
  TileEntry& e = tiles[key];
  // Zero marks a new entry. A tile removed and asked for again gets a fresh id, so a build begun
  // for the old entry no longer matches in Join.
  if (e.id == 0) e.id = nextId++;
  want(key, e);
  // Neighbours whose snapshot is already taken look into this square across
  // their border: they are built again so their edges meet it.
  for (int dz = -1; dz <= 1; ++dz)
    for (int dx = -1; dx <= 1; ++dx) {
      if (!dx && !dz) continue;
      const int64_t nk = KeyOf({tile.x + dx, tile.y + dz});
      auto it = tiles.find(nk);
      // A neighbour still waiting needs nothing: its snapshot is taken in Submit and will see this
      // square anyway.
      if (it != tiles.end() && !it->second.waiting) want(nk, it->second);
    }
}

void MeshImpl::RemoveFromMesh(TileEntry& e) {
  if (!e.ref) return;
  unsigned char* data = nullptr;
  int size = 0;
  // Tiles are added without the flag that gives Detour their data, so the buffer comes back here
  // and must be freed.
  mesh->removeTile(e.ref, &data, &size);
  dtFree(data);
  e.ref = 0;
  ++stamp;
}

void MeshImpl::Remove(IVec2 tile) {
  const int64_t key = KeyOf(tile);
  auto it = tiles.find(key);
  if (it == tiles.end()) return;
  TileEntry& e = it->second;
  RemoveFromMesh(e);
  if (e.built) ++stamp;
  {
    // A build not started yet is not needed; one under way is dropped when it ends.
    std::lock_guard<std::mutex> g(lock);
    const uint64_t id = e.id;
    std::erase_if(jobs, [&](const Job& j) { return j.entryId == id; });
  }
  tiles.erase(it);
}

void MeshImpl::RemoveAll() {
  for (auto& [key, e] : tiles) RemoveFromMesh(e);
  tiles.clear();
  waiting.clear();
  std::lock_guard<std::mutex> g(lock);
  jobs.clear();
  ++stamp;
}

void MeshImpl::Submit() {
  if (waiting.empty() || !mesh) return;
  const float size = settings.tileSize;
  // A voxel beyond the border, so the border's last voxel is filled too.
  const float pad = static_cast<float>(grid.borderCells + 1) * grid.cellSize;
  const glm::dvec3 origin = OriginWorld();
  std::vector<Job> batch;
  for (int64_t key : waiting) {
    auto it = tiles.find(key);
    // A key can be stale or listed twice, as when a tile is removed and asked for again before
    // Submit. The first visit clears waiting and the second is skipped.
    if (it == tiles.end() || !it->second.waiting) continue;
    TileEntry& e = it->second;
    e.waiting = false;
    const IVec2 local = TileOfKey(key) - originTile;
    const Vec3 lo(static_cast<float>(local.x) * size - pad, settings.minY, static_cast<float>(local.y) * size - pad);
    // lo already lies one pad outside, so two pads are added: size 50 and pad 2 span -2 to 52.
    const Vec3 hi(lo.x + size + 2 * pad, settings.maxY, lo.z + size + 2 * pad);
    scratch.Clear();
    GatherStaticTriangles(origin, lo, hi, scratch);
    Job job;
    job.key = key;
    job.entryId = e.id;
    job.request = e.requested;
    job.originTile = originTile;
    job.settings = settings;
    job.input.tile = local;
    // The job gets copies, since scratch is refilled for the next tile while the worker reads this
    // one later.
    job.input.vertices = scratch.vertices;
    job.input.triangles = scratch.triangles;
    job.input.solids = scratch.solids;
    ++e.inFlight;
    batch.push_back(std::move(job));
  }
  waiting.clear();
  if (batch.empty()) return;
  {
    std::lock_guard<std::mutex> g(lock);
    for (Job& job : batch) {
      // An older snapshot of the same square still queued is out of date.
      std::erase_if(jobs, [&](const Job& j) {
        if (j.entryId != job.entryId) return false;
        // The replaced job will never yield a result, so its count is taken back here instead of
        // in Join.
        if (auto it = tiles.find(j.key); it != tiles.end()) --it->second.inFlight;
        return true;
      });
      jobs.push_back(std::move(job));
    }
  }
  wake.notify_one();
}

void MeshImpl::Join() {
  std::vector<Result> done;
  {
    std::lock_guard<std::mutex> g(lock);
    if (results.empty()) return;
    // Swapping the list out keeps the lock short; the mesh work below runs while the worker goes
    // on building.
    done.swap(results);
  }
  for (Result& r : done) {
    unsigned char* data = r.output.data;
    auto it = tiles.find(r.key);
    if (it == tiles.end() || it->second.id != r.entryId || !mesh) {
      dtFree(data);  // the square was released (or everything reset) meanwhile
      continue;
    }
    TileEntry& e = it->second;
    --e.inFlight;
    lastBuildMs = r.output.milliseconds;
    if (r.request <= e.live) {
      dtFree(data);  // a newer build is already in the mesh
      continue;
    }
    const IVec2 tile = TileOfKey(r.key);
    if (!r.output.error.empty())
      Log::Warning("[NavMesh] Tile ({}, {}) could not be built: {}", tile.x, tile.y, r.output.error);
    // The origin may have moved since the snapshot. Tile 20 built from origin 0 has local index
    // 20; with the origin now at 21 the shift is -21 and it lands at -1.
    if (data && r.originTile != originTile)
      ShiftTileData(data, r.originTile.x - originTile.x, r.originTile.y - originTile.y, settings.tileSize);
    // The polygon index must fit the bits Reset left for it in a reference.
    if (data && reinterpret_cast<const dtMeshHeader*>(data)->polyCount > maxPolysPerTile) {
      Log::Warning("[NavMesh] Tile ({}, {}) has more than {} polygons and is left out", tile.x, tile.y,
                   maxPolysPerTile);
      dtFree(data);
      data = nullptr;
    }
    // The old tile has to go first, since Detour refuses a second one at the same place and layer.
    RemoveFromMesh(e);
    if (data) {
      dtTileRef ref = 0;
      if (dtStatusFailed(mesh->addTile(data, r.output.size, 0, 0, &ref))) {
        if (!reportedFull) Log::Error("[NavMesh] No room for tile ({}, {}) (at most {} tiles)", tile.x, tile.y,
                                      mesh->getMaxTiles());
        reportedFull = true;
        dtFree(data);
      } else {
        e.ref = ref;
      }
    }
    // Set even when the build gave no data, so the request stops counting as pending and an older
    // result cannot replace it.
    e.live = r.request;
    e.built = true;
    ++stamp;
  }
}

void MeshImpl::WaitIdle() {
  do {
    Submit();
    {
      std::unique_lock<std::mutex> g(lock);
      // Both tests are needed: a job being built has left the queue but still counts in busy.
      idle.wait(g, [&] { return jobs.empty() && busy == 0; });
    }
    Join();
  } while (!waiting.empty());
}

void MeshImpl::Rebase(IVec2 newOrigin) {
  dtNavMesh* next = MakeMesh(*this);
  if (!next) return;
  // Old minus new: moving the origin from 0 to 21 shifts each tile by -21, and its world position
  // stays the same.
  const IVec2 d = originTile - newOrigin;
  for (auto& [key, e] : tiles) {
    if (!e.ref) continue;
    unsigned char* data = nullptr;
    int size = 0;
    mesh->removeTile(e.ref, &data, &size);
    e.ref = 0;
    if (!data) continue;
    ShiftTileData(data, d.x, d.y, settings.tileSize);
    if (dtStatusFailed(next->addTile(data, size, 0, 0, &e.ref))) {
      dtFree(data);
      e.ref = 0;
    }
  }
  dtFreeNavMesh(mesh);
  mesh = next;
  // The query still points at the freed mesh until it is bound to the new one.
  query->init(mesh, kQueryNodes);
  // Builds in progress need no cancelling; each carries the origin it was made for and Join shifts
  // it.
  originTile = newOrigin;
  ++originShifts;
  ++generation;
  ++stamp;
}

void MeshImpl::WorkerLoop() {
  std::unique_lock<std::mutex> g(lock);
  for (;;) {
    wake.wait(g, [&] { return stopping || !jobs.empty(); });
    if (stopping) return;
    Job job = std::move(jobs.front());
    jobs.pop_front();
    // Raised under the same lock as the pop, so WaitIdle can't see an empty queue and an idle
    // worker in between.
    ++busy;
    g.unlock();
    Result r;
    r.key = job.key;
    r.entryId = job.entryId;
    r.request = job.request;
    r.originTile = job.originTile;
    // Runs unlocked and reads only the job's own data, so requests and queries go on meanwhile.
    r.output = BuildTile(job.settings, job.input);
    g.lock();
    // The result is stored before busy drops, so whoever wakes from WaitIdle finds it in Join.
    results.push_back(std::move(r));
    --busy;
    idle.notify_all();
  }
}

}  // namespace NavDetail

// ================================================================ NavMesh

NavMesh::NavMesh() : impl_(std::make_unique<MeshImpl>()) {}
NavMesh::~NavMesh() = default;

NavMesh* NavMesh::Find() { return Runtime::Exists() ? Runtime::Get().FindService<NavMesh>() : nullptr; }
NavMesh& NavMesh::Get() { return Runtime::Get().Service<NavMesh>(); }

void NavMesh::Configure(const NavMeshSettings& settings) { impl_->Reset(settings); }
const NavMeshSettings& NavMesh::Settings() const { return impl_->settings; }

IVec2 NavMesh::TileOf(const Vec3& p) const { return impl_->WorldTile(ToDouble(p)); }
void NavMesh::RequestTile(IVec2 tile) { impl_->Request(tile); }
void NavMesh::RemoveTile(IVec2 tile) { impl_->Remove(tile); }
void NavMesh::RemoveAllTiles() { impl_->RemoveAll(); }

bool NavMesh::HasTile(IVec2 tile) const {
  auto it = impl_->tiles.find(KeyOf(tile));
  // Stays true during a rebuild, because the old tile remains until its replacement is joined.
  return it != impl_->tiles.end() && it->second.built;
}
bool NavMesh::IsTileRequested(IVec2 tile) const { return impl_->tiles.count(KeyOf(tile)) > 0; }

int NavMesh::TileCount() const {
  int n = 0;
  for (auto& [key, e] : impl_->tiles) n += e.built ? 1 : 0;
  return n;
}
int NavMesh::PendingCount() const {
  int n = 0;
  for (auto& [key, e] : impl_->tiles) n += (e.waiting || e.requested > e.live) ? 1 : 0;
  return n;
}

void NavMesh::SubmitRequests() { impl_->Submit(); }
void NavMesh::JoinFinished() { impl_->Join(); }
void NavMesh::WaitForBuilds() { impl_->WaitIdle(); }

bool NavMesh::SamplePosition(const Vec3& position, float maxDistance, Vec3& hit) const {
  const MeshImpl& m = *impl_;
  const Vec3 local = m.ToLocal(position);
  Vec3 nearest;
  const float r = std::max(maxDistance, 0.0f);
  // The search covers a box, whose corners lie further than r: with r = 2, a point 1.5 off in both
  // x and z is 2.12 away and is rejected.
  if (!m.Nearest(local, Vec3(r), nearest) || glm::distance(nearest, local) > r) return false;
  hit = Vec3(m.ToWorld(nearest));
  return true;
}

bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const {
  // Cleared first, so a false return leaves the list empty.
  corners.clear();
  const MeshImpl& m = *impl_;
  if (!m.query) return false;
  const Vec3 reach(4.0f);
  Vec3 start, end;
  const dtPolyRef startRef = m.Nearest(m.ToLocal(from), reach, start);
  const dtPolyRef endRef = m.Nearest(m.ToLocal(to), reach, end);
  if (!startRef || !endRef) return false;
  dtPolyRef path[kMaxPathPolys];
  int n = 0;
  if (dtStatusFailed(m.query->findPath(startRef, endRef, &start.x, &end.x, &m.filter.filter, path, &n, kMaxPathPolys)) ||
      n == 0)
    return false;
  // An unreachable target, or a path longer than the array, ends on another polygon; the end is
  // moved onto that one so the straight path has a valid finish.
  if (path[n - 1] != endRef) m.query->closestPointOnPoly(path[n - 1], &end.x, &end.x, nullptr);
  float verts[kMaxStraightCorners * 3];
  int count = 0;
  // More than 64 corners is not a failure in Detour: the list is cut there and the call still
  // succeeds.
  if (dtStatusFailed(m.query->findStraightPath(&start.x, &end.x, path, n, verts, nullptr, nullptr, &count,
                                               kMaxStraightCorners)))
    return false;
  for (int i = 0; i < count; ++i) corners.push_back(Vec3(m.ToWorld(Vec3(verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]))));
  return true;
}

glm::dvec3 NavMesh::Origin() const { return impl_->OriginWorld(); }
uint32_t NavMesh::OriginShifts() const { return impl_->originShifts; }
uint32_t NavMesh::Stamp() const { return impl_->stamp; }
double NavMesh::LastBuildMilliseconds() const { return impl_->lastBuildMs; }

// Joining before the components' Update and submitting at frame end means a tile asked for during
// a frame appears in the next one at the earliest, unless WaitForBuilds is called.
void NavMesh::PreUpdate() { impl_->Join(); }
void NavMesh::EndFrame() { impl_->Submit(); }

}  // namespace Engine
