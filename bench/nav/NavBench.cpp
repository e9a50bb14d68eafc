// Navigation on the real road: three segments of one template side by side
// (cells -1, 0, 1), as the streamer lays them, and the tile of the middle one.
//
// - BM_TileBuild: the worker's part, Recast and Detour from a snapshot to
//   tile data (what runs off the main thread; no snapshot, no joining).
// - BM_TileSnapshot: the main thread's part before it, the static colliders'
//   triangles in the tile and its border.
// - BM_TileJoin: the main thread's part after it, the finished tile replacing
//   the old one in the mesh and linking to its two neighbours (no snapshot, no
//   build; the agents catching up with the change is in BM_ChasingAgents).
// - BM_TileJoinAfterMany: the same after N tiles came and went along the road
//   through the service's own bookkeeping (origin moves included).
// - BM_PathAcrossThreeSegments: nearest polygons of both ends, the polygon
//   path and its straight corners, 140 m across three tiles.
// - BM_ChasingAgents20: one frame of 20 agents each given a target moving at
//   5 m/s (as an enemy gives the player's position every frame) and walking
//   toward it; everything else in the frame is left out.

#include <benchmark/benchmark.h>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshDetail.h"
#include "engine/nav/NavTileBuilder.h"
#include "engine/physics/StaticGeometry.h"
#include "game/boot/GameBoot.h"

namespace {

using namespace Engine;
using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;

const char* const kTemplates[] = {"road_rocks", "road_wreck", "gas_station", "village"};

// The game's setup with three segments of one template and no scene.
struct Road {
  Runtime runtime;
  NavMesh* mesh = nullptr;
  explicit Road(int templateIndex) {
    AssetDatabase::Get().SetRoot(RW_BENCH_ASSETS);
    Rustwind::GameBoot::Start(runtime);
    const std::string path = std::string("templates/segments/") + kTemplates[templateIndex] + ".json";
    GameObject* segment = AssetDatabase::Get().LoadTemplate(path);
    for (int x = -1; x <= 1; ++x) {
      GameObject* copy = Instantiate(segment, Vec3(50.0f * static_cast<float>(x), 0, 0), Math::Identity());
      copy->SetActive(true);
    }
    mesh = &NavMesh::Get();  // default settings: the game's 50 m grid
    runtime.Tick(kDt);
  }
  NavDetail::TileInput Snapshot(IVec2 tile) {
    NavDetail::MeshImpl& m = mesh->Impl();
    const NavDetail::TileGrid g = NavDetail::GridFor(m.settings);
    const float pad = static_cast<float>(g.borderCells + 1) * g.cellSize;
    const float size = m.settings.tileSize;
    const IVec2 local = tile - m.originTile;
    StaticTriangles tris;
    GatherStaticTriangles(m.OriginWorld(),
                          {static_cast<float>(local.x) * size - pad, m.settings.minY, static_cast<float>(local.y) * size - pad},
                          {static_cast<float>(local.x + 1) * size + pad, m.settings.maxY, static_cast<float>(local.y + 1) * size + pad},
                          tris);
    NavDetail::TileInput in;
    in.tile = local;
    in.vertices = tris.vertices;
    in.triangles = tris.triangles;
    in.solids = tris.solids;
    return in;
  }
  void BuildRow() {
    for (int x = -1; x <= 1; ++x) mesh->RequestTile({x, 0});
    mesh->WaitForBuilds();
  }
};

void BM_TileBuild(benchmark::State& state) {
  Road road(static_cast<int>(state.range(0)));
  const NavDetail::TileInput in = road.Snapshot({0, 0});
  const NavMeshSettings settings = road.mesh->Settings();
  int size = 0, polys = 0;
  for (auto _ : state) {
    NavDetail::TileOutput out = NavDetail::BuildTile(settings, in);
    if (!out.data) state.SkipWithError(out.error.empty() ? "no tile" : out.error.c_str());
    size = out.size;
    polys = out.data ? reinterpret_cast<const dtMeshHeader*>(out.data)->polyCount : 0;
    dtFree(out.data);
  }
  state.SetLabel(kTemplates[state.range(0)]);
  state.counters["triangles"] = static_cast<double>(in.triangles.size() / 3);
  state.counters["polys"] = polys;
  state.counters["tile_kb"] = size / 1024.0;
  // The same build on the service's worker thread, as the game runs it.
  road.BuildRow();
  state.counters["worker_ms"] = road.mesh->LastBuildMilliseconds();
}
BENCHMARK(BM_TileBuild)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_TileSnapshot(benchmark::State& state) {
  Road road(static_cast<int>(state.range(0)));
  size_t tris = 0;
  for (auto _ : state) {
    NavDetail::TileInput in = road.Snapshot({0, 0});
    tris = in.triangles.size() / 3;
    benchmark::DoNotOptimize(in.vertices.data());
  }
  state.SetLabel(kTemplates[state.range(0)]);
  state.counters["triangles"] = static_cast<double>(tris);
}
BENCHMARK(BM_TileSnapshot)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_TileJoin(benchmark::State& state) {
  Road road(static_cast<int>(state.range(0)));
  road.BuildRow();
  NavDetail::MeshImpl& m = road.mesh->Impl();
  NavDetail::TileOutput built = NavDetail::BuildTile(m.settings, road.Snapshot({0, 0}));
  NavDetail::TileEntry& middle = m.tiles.at(NavDetail::KeyOf({0, 0}));
  for (auto _ : state) {
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(built.size), DT_ALLOC_PERM));
    std::memcpy(copy, built.data, static_cast<size_t>(built.size));
    const auto t0 = Clock::now();
    unsigned char* old = nullptr;
    int oldSize = 0;
    m.mesh->removeTile(middle.ref, &old, &oldSize);
    m.mesh->addTile(copy, built.size, 0, 0, &middle.ref);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    dtFree(old);
  }
  dtFree(built.data);
  state.SetLabel(kTemplates[state.range(0)]);
}
BENCHMARK(BM_TileJoin)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TileJoinAfterMany(benchmark::State& state) {
  Road road(3);
  road.BuildRow();
  NavDetail::MeshImpl& m = road.mesh->Impl();
  NavDetail::TileOutput built = NavDetail::BuildTile(m.settings, road.Snapshot({0, 0}));
  road.mesh->RemoveAllTiles();
  // Hands the service a finished build of tile x (the village's tile, moved
  // there) as the worker would, and joins it.
  int x = 0;
  auto joinNext = [&] {
    NavDetail::TileEntry& e = m.tiles[NavDetail::KeyOf({x, 0})];
    e.id = m.nextId++;
    e.requested = m.nextRequest++;
    e.inFlight = 1;
    NavDetail::Result r;
    r.key = NavDetail::KeyOf({x, 0});
    r.entryId = e.id;
    r.request = e.requested;
    r.originTile = m.originTile;
    r.output.size = built.size;
    r.output.data = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(built.size), DT_ALLOC_PERM));
    std::memcpy(r.output.data, built.data, static_cast<size_t>(built.size));
    NavDetail::ShiftTileData(r.output.data, x - m.originTile.x, 0, m.settings.tileSize);
    m.results.push_back(std::move(r));
    const auto t0 = Clock::now();
    road.mesh->JoinFinished();
    road.mesh->RemoveTile({x - 5, 0});
    // The origin follows along as requests would move it.
    if (x - m.originTile.x > 20) m.Rebase({x, 0});
    ++x;
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  for (int i = 0; i < state.range(0); ++i) joinNext();
  for (auto _ : state) state.SetIterationTime(joinNext());
  state.counters["live_tiles"] = road.mesh->TileCount();
  state.counters["origin_shifts"] = road.mesh->OriginShifts();
  dtFree(built.data);
}
BENCHMARK(BM_TileJoinAfterMany)->Arg(10)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PathAcrossThreeSegments(benchmark::State& state) {
  Road road(static_cast<int>(state.range(0)));
  road.BuildRow();
  std::vector<Vec3> corners;
  for (auto _ : state) {
    if (!road.mesh->CalculatePath({-70, 0, 20}, {70, 0, -20}, corners)) state.SkipWithError("no path");
    benchmark::DoNotOptimize(corners.data());
  }
  state.SetLabel(kTemplates[state.range(0)]);
  state.counters["corners"] = static_cast<double>(corners.size());
}
BENCHMARK(BM_PathAcrossThreeSegments)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// An agent whose frame the bench runs itself.
class BenchAgent final : public NavMeshAgent {
  RW_COMPONENT(BenchAgent)
 public:
  void Step() { Update(); }
};

void BM_ChasingAgents20(benchmark::State& state) {
  Road road(3);  // the village: houses in the way
  road.BuildRow();
  Random::InitState(7);
  std::vector<BenchAgent*> agents;
  for (int i = 0; i < 20; ++i) {
    auto* o = GameObject::Create("Enemy");
    const float a = static_cast<float>(i) / 20.0f * 2 * Math::kPi;
    o->GetTransform()->SetPosition({30 * std::cos(a), 0, 25 * std::sin(a)});
    agents.push_back(o->AddComponent<BenchAgent>());
  }
  road.runtime.Tick(kDt);  // the frame time the agents read
  int on = 0;
  for (BenchAgent* a : agents) on += a->IsOnNavMesh() ? 1 : 0;
  if (on < 18) state.SkipWithError("agents off the mesh");
  // The player runs back and forth along the road at 5 m/s, faster than they walk.
  float t = 0;
  for (auto _ : state) {
    t += kDt;
    const float phase = std::fmod(t * 5.0f, 120.0f);
    const Vec3 player(phase < 60 ? phase - 30 : 90 - phase, 0, 2);
    for (BenchAgent* a : agents) {
      a->SetDestination(player);
      a->Step();
    }
  }
  state.counters["on_mesh"] = on;
}
BENCHMARK(BM_ChasingAgents20)->Unit(benchmark::kMicrosecond);

}  // namespace
