#include "engine/nav/NavMeshAgent.h"

#include <DetourCommon.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshDetail.h"

namespace Engine {

namespace NavDetail {

constexpr int kMaxCorners = 32;   // corners looked ahead (the path beyond is walked as it comes)
constexpr int kMaxPath = 256;     // polygons in a path
constexpr float kArrived = 0.01f;  // m

// A target this close to where the last plan went drags the path's end along
// instead of planning again (m).
constexpr float kReplanDistance = 1.0f;
// How much further from the asked target a dragged end may be than the
// planned end was before a plan is made again (the drag ran into a wall) (m).
constexpr float kDragSlack = 0.25f;
// Reach of the search for the mesh point nearest a destination (m).
const Vec3 kDestinationReach(10.0f, 5.0f, 10.0f);

struct AgentState {
  dtPathCorridor corridor;
  const MeshImpl* mesh = nullptr;  // the mesh last looked at
  uint32_t stamp = 0;              // its stamp then
  uint32_t generation = 0;  // of the mesh the references belong to
  glm::dvec3 origin{0.0};  // the origin `pos` and `planned` are relative to
  bool located = false;    // stands on a polygon of a loaded tile
  bool hasPath = false;
  bool partial = false;    // the path ends short of the target (it was not reachable then)
  bool written = false;
  uint32_t writtenVersion = 0;  // the transform's version after the agent last wrote or read it
  bool shownValid = false;
  Vec3 shown{0.0f};        // position last written to the transform (Detour space)
  Vec3 pos{0.0f};          // on the mesh (Detour space)
  Vec3 planned{0.0f};      // the target of the last plan (Detour space)
  float plannedOffset = 0;  // how far that target was from the mesh point the path ended at
  float pace = 0;          // speed along the path (m/s)
  Vec3 corners[kMaxCorners + 1];  // [0] is pos (Detour space)
  int cornerCount = 0;

  AgentState() { corridor.init(kMaxPath); }
};

}  // namespace NavDetail

using namespace NavDetail;

namespace {

// World positions along the hierarchy in double precision: far down the road
// the float world position is too coarse for a walking figure, its place
// relative to its parent (a segment, say) is not.
glm::dvec3 WorldPositionOf(const Transform* t) {
  glm::dvec3 p(t->LocalPosition());
  for (const Transform* x = t->Parent(); x; x = x->Parent())
    p = glm::dvec3(x->LocalPosition()) + glm::dquat(x->LocalRotation()) * (glm::dvec3(x->LocalScale()) * p);
  return p;
}

void SetWorldPosition(Transform* t, const glm::dvec3& world) {
  const Transform* parent = t->Parent();
  if (!parent) {
    t->SetLocalPosition(Vec3(world));
    return;
  }
  glm::dvec3 rel = glm::inverse(glm::dquat(parent->Rotation())) * (world - WorldPositionOf(parent));
  const Vec3 scale = parent->LossyScale();
  const Vec3 before = t->LocalPosition();
  for (int i = 0; i < 3; ++i) rel[i] = std::abs(scale[i]) > 1e-9f ? rel[i] / scale[i] : before[i];
  t->SetLocalPosition(Vec3(rel));
}

float DistanceXZ(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

NavMeshAgent::NavMeshAgent() = default;
NavMeshAgent::~NavMeshAgent() = default;

bool NavMeshAgent::IsOnNavMesh() const {
  // Finding out may have to catch up with tiles that came or went.
  return const_cast<NavMeshAgent*>(this)->Sync();
}

void NavMeshAgent::DropFromMesh() {
  AgentState& s = *_nav;
  s.located = s.hasPath = s.partial = false;
  s.pace = 0;
  s.cornerCount = 0;
  _corners.clear();
  _velocity = Vec3(0.0f);
}

bool NavMeshAgent::Sync() {
  NavMesh* service = NavMesh::Find();
  if (!service || !service->Impl().mesh || !IsActiveAndEnabled()) {
    if (_nav && _nav->located) DropFromMesh();
    return false;
  }
  const MeshImpl& m = service->Impl();
  if (!_nav) _nav = std::make_unique<AgentState>();
  AgentState& s = *_nav;
  Transform* t = GetTransform();
  const bool moved = !s.written || t->Version() != s.writtenVersion;
  if (!moved && s.mesh == &m && s.stamp == m.stamp) return s.located;  // nothing changed: the common case

  if (s.mesh != &m) {
    if (s.located) DropFromMesh();
    s.mesh = &m;
    s.origin = m.OriginWorld();
    s.generation = m.generation;
  }
  bool relocate = moved || !s.located;
  if (s.generation != m.generation) {
    // The mesh was made anew (its origin moved, or it was set up again): the
    // polygons are found again, as an old reference may even read as valid,
    // and the same places are counted from the new origin.
    relocate = true;
    const glm::dvec3 o = m.OriginWorld();
    s.pos = Vec3(s.origin + glm::dvec3(s.pos) - o);
    s.planned = Vec3(s.origin + glm::dvec3(s.planned) - o);
    s.shown = Vec3(s.origin + glm::dvec3(s.shown) - o);
    for (int i = 0; i < s.cornerCount; ++i) s.corners[i] = Vec3(s.origin + glm::dvec3(s.corners[i]) - o);
    s.origin = o;
    s.generation = m.generation;
  }
  s.stamp = m.stamp;
  if (moved) {
    s.pos = Vec3(WorldPositionOf(t) - s.origin);
    s.written = true;
    s.writtenVersion = t->Version();
    s.shownValid = false;
    s.pace = 0;
  }

  if (relocate || !m.mesh->isValidPolyRef(s.corridor.getFirstPoly())) {
    // Stand on the polygon under the agent, on its own tile.
    Vec3 nearest;
    dtPolyRef ref = 0;
    const float across = std::max(2 * radius, 1.0f);
    if (m.LocalTileLoaded(s.pos)) ref = m.Nearest(s.pos, Vec3(across, std::max(height, 1.0f), across), nearest);
    if (!ref) {
      DropFromMesh();
      return false;
    }
    const bool hadPath = s.hasPath;
    s.pos = nearest;
    s.corridor.reset(ref, &s.pos.x);
    s.located = true;
    s.hasPath = false;
    if (hadPath && !Replan(s.planned)) {
      s.cornerCount = 0;
      _corners.clear();
    }
    return true;
  }
  // Still standing where it was: a path through a tile that changed, or one
  // that stopped short before a tile arrived, is planned again.
  if (s.hasPath && (s.partial || !s.corridor.isValid(s.corridor.getPathCount(), m.query, &m.filter.filter))) {
    if (!Replan(s.planned)) {
      s.hasPath = false;
      s.cornerCount = 0;
      _corners.clear();
    }
  }
  return true;
}

bool NavMeshAgent::Replan(const Vec3& localTarget) {
  AgentState& s = *_nav;
  const MeshImpl& m = *s.mesh;
  Vec3 end;
  const dtPolyRef endRef = m.Nearest(localTarget, kDestinationReach, end);
  if (!endRef) return false;
  dtPolyRef path[kMaxPath];
  int n = 0;
  const dtStatus status =
      m.query->findPath(s.corridor.getFirstPoly(), endRef, &s.pos.x, &end.x, &m.filter.filter, path, &n, kMaxPath);
  if (dtStatusFailed(status) || n == 0) return false;
  const bool partial = path[n - 1] != endRef;
  if (partial) m.query->closestPointOnPoly(path[n - 1], &end.x, &end.x, nullptr);
  s.corridor.setCorridor(&end.x, path, n);
  s.hasPath = true;
  s.partial = partial;
  s.planned = localTarget;
  s.plannedOffset = DistanceXZ(end, localTarget);
  RefreshCorners();
  return true;
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
  if (!Sync()) return false;
  AgentState& s = *_nav;
  const MeshImpl& m = *s.mesh;
  _destination = target;
  const Vec3 local = Vec3(glm::dvec3(target) - s.origin);
  if (s.hasPath && !s.partial && glm::distance(local, s.planned) <= kReplanDistance) {
    // Drag the end of the path along the surface toward the new target.
    s.corridor.moveTargetPosition(&local.x, m.query, &m.filter.filter);
    const float* end = s.corridor.getTarget();
    if (DistanceXZ(Vec3(end[0], end[1], end[2]), local) <= s.plannedOffset + kDragSlack) return true;
  }
  return Replan(local);
}

void NavMeshAgent::RefreshCorners() {
  AgentState& s = *_nav;
  const MeshImpl& m = *s.mesh;
  float verts[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef polys[kMaxCorners];
  const int n = s.corridor.findCorners(verts, flags, polys, kMaxCorners, m.query, &m.filter.filter);
  s.corners[0] = s.pos;
  s.cornerCount = 1;
  for (int i = 0; i < n; ++i) s.corners[s.cornerCount++] = Vec3(verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]);
  if (n == 0) {
    const float* end = s.corridor.getTarget();
    s.corners[s.cornerCount++] = Vec3(end[0], end[1], end[2]);
  }
  _corners.resize(static_cast<size_t>(s.cornerCount));
  for (int i = 0; i < s.cornerCount; ++i) _corners[static_cast<size_t>(i)] = Vec3(s.origin + glm::dvec3(s.corners[i]));
}

float NavMeshAgent::RemainingDistance() const {
  if (!_nav || !_nav->hasPath) return 0.0f;
  const AgentState& s = *_nav;
  float d = 0;
  for (int i = 1; i < s.cornerCount; ++i) d += glm::distance(i == 1 ? s.pos : s.corners[i - 1], s.corners[i]);
  return d;
}

void NavMeshAgent::Update() {
  if (!Sync()) {
    _velocity = Vec3(0.0f);
    return;
  }
  AgentState& s = *_nav;
  const MeshImpl& m = *s.mesh;
  const float dt = Time::DeltaTime();
  if (s.hasPath) RefreshCorners();  // from where it stands now
  const float left = s.hasPath ? RemainingDistance() - std::max(stoppingDistance, 0.0f) : 0.0f;
  if (!s.hasPath || _stopped || dt <= 0 || left <= kArrived) {
    // Stands (and keeps its path when it has one).
    s.pace = 0;
    _velocity = Vec3(0.0f);
    WritePose(0);
    return;
  }
  // Speeds up to its pace and brakes so it comes to rest at the stopping distance.
  const float accel = std::max(acceleration, 0.0f);
  const float want = std::min(std::max(speed, 0.0f), std::sqrt(2 * accel * left));
  s.pace = Math::MoveTowards(s.pace, want, accel * dt);
  float rest = std::min(s.pace * dt, left);
  const Vec3 before = s.pos;
  // Along the corners: a step that passes one turns there.
  for (int i = 1; i < s.cornerCount && rest > 1e-6f; ++i) {
    const Vec3 from = s.pos;
    const Vec3 to = s.corners[i];
    const float len = glm::distance(from, to);
    const Vec3 goal = len > rest ? from + (to - from) * (rest / len) : to;
    s.corridor.movePosition(&goal.x, m.query, &m.filter.filter);
    const float* p = s.corridor.getPos();
    s.pos = Vec3(p[0], p[1], p[2]);
    if (len > rest) break;
    rest -= len;
  }
  s.corners[0] = s.pos;
  if (!_corners.empty()) _corners[0] = Vec3(s.origin + glm::dvec3(s.pos));
  _velocity = (s.pos - before) / dt;
  WritePose(dt);
}

void NavMeshAgent::WritePose(float dt) {
  AgentState& s = *_nav;
  Transform* t = GetTransform();
  const float flat = std::hypot(_velocity.x, _velocity.z);
  if (dt > 0 && flat > 0.05f) {
    // Yaw only: the figure stays upright and turns toward the way it walks.
    const float want = std::atan2(_velocity.x, _velocity.z) * Math::kRad2Deg;
    const Vec3 f = t->Forward();
    const float now = std::hypot(f.x, f.z) > 1e-4f ? std::atan2(f.x, f.z) * Math::kRad2Deg : want;
    const float turn = std::max(angularSpeed, 0.0f) * dt;
    const float yaw = now + std::clamp(Math::DeltaAngle(now, want), -turn, turn);
    t->SetRotation(Math::AngleAxis(yaw, Math::kUp));
  }
  if (!s.shownValid || s.shown != s.pos) {
    SetWorldPosition(t, s.origin + glm::dvec3(s.pos));
    s.shown = s.pos;
    s.shownValid = true;
  }
  s.writtenVersion = t->Version();
}

void NavMeshAgent::OnDisable() {
  if (!_nav) return;
  DropFromMesh();
  _nav->written = false;  // read the transform again when enabled
}

bool NavMeshAgent::Warp(const Vec3& position) {
  Sync();
  if (!_nav || !_nav->mesh || !IsActiveAndEnabled()) return false;
  AgentState& s = *_nav;
  const MeshImpl& m = *s.mesh;
  const Vec3 local = Vec3(glm::dvec3(position) - s.origin);
  Vec3 nearest;
  const float across = std::max(2 * radius, 1.0f);
  const dtPolyRef ref =
      m.LocalTileLoaded(local) ? m.Nearest(local, Vec3(across, std::max(height, 1.0f), across), nearest) : 0;
  if (!ref) return false;
  DropFromMesh();
  s.pos = nearest;
  s.corridor.reset(ref, &s.pos.x);
  s.located = true;
  s.shownValid = false;
  WritePose(0);
  return true;
}

}  // namespace Engine
