#include "engine/physics/StaticGeometry.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

using namespace PhysicsDetail;

namespace {

// Writes one collider's triangles: shape space -> Bullet space -> relative to
// the caller's origin (`shift` is the physics origin minus that origin).
class TriangleSink {
 public:
  TriangleSink(StaticTriangles& out, const btTransform& pose, const btVector3& shift)
      : out_(out), pose_(pose), shift_(shift), first_(static_cast<int>(out.vertices.size() / 3)) {}

  int Vertex(const btVector3& local) {
    const btVector3 p = pose_ * local + shift_;
    out_.vertices.insert(out_.vertices.end(), {p.x(), p.y(), p.z()});
    return static_cast<int>(out_.vertices.size() / 3) - 1 - first_;
  }
  // Indices are the sink's own (0 = its first vertex). With `outward` the
  // triangle is turned to face away from `centre` (closed convex shapes), else
  // to face up (an open mesh may be wound either way).
  void Triangle(int a, int b, int c, bool outward, const btVector3& centre = btVector3(0, 0, 0)) {
    a += first_, b += first_, c += first_;
    const btVector3 pa = At(a), pb = At(b), pc = At(c);
    const btVector3 n = (pb - pa).cross(pc - pa);
    const bool flip = outward ? n.dot((pa + pb + pc) / 3 - (pose_ * centre + shift_)) < 0 : n.y() < 0;
    if (flip) std::swap(b, c);
    out_.triangles.insert(out_.triangles.end(), {a, b, c});
  }

 private:
  btVector3 At(int i) const {
    const float* v = &out_.vertices[static_cast<size_t>(i) * 3];
    return btVector3(v[0], v[1], v[2]);
  }
  StaticTriangles& out_;
  btTransform pose_;
  btVector3 shift_;
  int first_;
};

void AddBox(TriangleSink& sink, const btVector3& half) {
  for (int i = 0; i < 8; ++i)
    sink.Vertex(btVector3(i & 1 ? half.x() : -half.x(), i & 2 ? half.y() : -half.y(), i & 4 ? half.z() : -half.z()));
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const auto& f : kFaces) {
    sink.Triangle(f[0], f[1], f[2], true);
    sink.Triangle(f[0], f[2], f[3], true);
  }
}

// A sphere or capsule: rings of vertices from the bottom pole to the top one;
// a capsule's half spheres sit `halfHeight` apart along Y of the shape frame,
// which `axis` turns onto the collider's axis.
void AddRounded(TriangleSink& sink, float radius, float halfHeight, const btQuaternion& axis) {
  constexpr int kAround = 8, kBands = 6;  // coarse: agents keep their radius from it anyway
  struct Ring {
    float y, r;
  };
  Ring rings[kBands];
  int ringCount = 0;
  for (int band = 1; band < kBands; ++band) {
    if (band * 2 == kBands) {  // the equator: twice for a capsule, once for a sphere
      if (halfHeight > 0) rings[ringCount++] = {-halfHeight, radius};
      rings[ringCount++] = {halfHeight, radius};
      continue;
    }
    const float lat = -Math::kPi / 2 + Math::kPi * static_cast<float>(band) / kBands;
    rings[ringCount++] = {radius * std::sin(lat) + (lat < 0 ? -halfHeight : halfHeight), radius * std::cos(lat)};
  }
  const btMatrix3x3 turn(axis);
  sink.Vertex(turn * btVector3(0, -radius - halfHeight, 0));
  for (int k = 0; k < ringCount; ++k)
    for (int i = 0; i < kAround; ++i) {
      const float lon = 2 * Math::kPi * static_cast<float>(i) / kAround;
      sink.Vertex(turn * btVector3(rings[k].r * std::cos(lon), rings[k].y, rings[k].r * std::sin(lon)));
    }
  const int top = sink.Vertex(turn * btVector3(0, radius + halfHeight, 0));
  auto at = [](int ring, int i) { return 1 + ring * kAround + i % kAround; };
  for (int i = 0; i < kAround; ++i) {
    sink.Triangle(0, at(0, i), at(0, i + 1), true);
    sink.Triangle(top, at(ringCount - 1, i + 1), at(ringCount - 1, i), true);
    for (int k = 0; k + 1 < ringCount; ++k) {
      sink.Triangle(at(k, i), at(k + 1, i), at(k + 1, i + 1), true);
      sink.Triangle(at(k, i), at(k + 1, i + 1), at(k, i + 1), true);
    }
  }
}

void AddHull(TriangleSink& sink, const btConvexHullShape& hull) {
  btConvexHullComputer computer;
  const btVector3* points = hull.getUnscaledPoints();
  if (computer.compute(&points[0].x(), sizeof(btVector3), hull.getNumPoints(), 0, 0) < 0) return;
  for (int i = 0; i < computer.vertices.size(); ++i) sink.Vertex(computer.vertices[i]);
  for (int f = 0; f < computer.faces.size(); ++f) {
    const btConvexHullComputer::Edge* first = &computer.edges[computer.faces[f]];
    const int a = first->getSourceVertex();
    const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
    for (; e->getTargetVertex() != a; e = e->getNextEdgeOfFace())
      sink.Triangle(a, e->getSourceVertex(), e->getTargetVertex(), true);
  }
}

void AddMesh(TriangleSink& sink, const ColliderState& s, const btVector3& lo, const btVector3& hi,
             const btTransform& pose) {
  const auto& v = s.meshVertices;
  const auto& idx = s.meshIndices;
  // Only the triangles near the box: a long mesh may reach far beyond it.
  const btVector3 margin(0.01f, 0.01f, 0.01f);
  std::vector<int> remap(v.size() / 3, -1);
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    btVector3 p[3], tlo, thi;
    for (int k = 0; k < 3; ++k) {
      const size_t i = static_cast<size_t>(idx[t + static_cast<size_t>(k)]) * 3;
      p[k] = pose * btVector3(v[i], v[i + 1], v[i + 2]);
    }
    tlo = p[0], thi = p[0];
    for (int k = 1; k < 3; ++k) tlo.setMin(p[k]), thi.setMax(p[k]);
    if (thi.x() < lo.x() - margin.x() || tlo.x() > hi.x() + margin.x() || thi.y() < lo.y() || tlo.y() > hi.y() ||
        thi.z() < lo.z() - margin.z() || tlo.z() > hi.z() + margin.z())
      continue;
    int out[3];
    for (int k = 0; k < 3; ++k) {
      const int src = idx[t + static_cast<size_t>(k)];
      int& r = remap[static_cast<size_t>(src)];
      if (r < 0) {
        const size_t i = static_cast<size_t>(src) * 3;
        r = sink.Vertex(btVector3(v[i], v[i + 1], v[i + 2]));
      }
      out[k] = r;
    }
    sink.Triangle(out[0], out[1], out[2], false);
  }
}

struct Gather : btBroadphaseAabbCallback {
  std::vector<const ColliderState*> found;
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!o || o->getUserIndex() != kKindCollider) return true;
    const auto* s = static_cast<const ColliderState*>(o->getUserPointer());
    if (s && !s->body && !s->trigger && s->shape && s->object.get() == o) found.push_back(s);
    return true;
  }
};

}  // namespace

void GatherStaticTriangles(const glm::dvec3& origin, const Vec3& lo, const Vec3& hi, StaticTriangles& out) {
  WorldImpl& w = PhysicsWorld::Get().Impl();
  // Colliders made or moved since the last step take their places first.
  w.SyncForQuery();
  // Bullet space is world - physics origin; both origins are exact, so their
  // difference is too, and everything stays small numbers.
  const glm::dvec3 d = glm::dvec3(w.origin.Value()) - origin;
  const btVector3 shift(static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z));
  const btVector3 blo = ToBt(lo) - shift, bhi = ToBt(hi) - shift;
  Gather gather;
  w.world->getBroadphase()->aabbTest(blo, bhi, gather);
  // Creation order, so the same scenery always gives the same triangles.
  std::sort(gather.found.begin(), gather.found.end(), [](const ColliderState* a, const ColliderState* b) {
    return a->collider->GetInstanceID() < b->collider->GetInstanceID();
  });
  for (const ColliderState* s : gather.found) {
    const btCollisionObject& o = *s->object;
    const btTransform& pose = o.getWorldTransform();
    TriangleSink sink(out, pose, shift);
    const size_t before = out.triangles.size();
    const btCollisionShape* shape = s->shape.get();
    switch (shape->getShapeType()) {
      case BOX_SHAPE_PROXYTYPE:
        AddBox(sink, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin());
        break;
      case SPHERE_SHAPE_PROXYTYPE:
        AddRounded(sink, static_cast<const btSphereShape*>(shape)->getRadius(), 0, btQuaternion::getIdentity());
        break;
      case CAPSULE_SHAPE_PROXYTYPE: {
        const auto* c = static_cast<const btCapsuleShape*>(shape);
        // Turn the shape frame's Y onto the capsule's axis.
        const int up = c->getUpAxis();
        const btQuaternion axis = up == 0   ? btQuaternion(btVector3(0, 0, 1), -SIMD_HALF_PI)
                                  : up == 2 ? btQuaternion(btVector3(1, 0, 0), SIMD_HALF_PI)
                                            : btQuaternion::getIdentity();
        AddRounded(sink, c->getRadius(), c->getHalfHeight(), axis);
        break;
      }
      case CONVEX_HULL_SHAPE_PROXYTYPE:
        AddHull(sink, *static_cast<const btConvexHullShape*>(shape));
        break;
      case TRIANGLE_MESH_SHAPE_PROXYTYPE:
        AddMesh(sink, *s, blo, bhi, pose);
        break;
      default: {  // nothing else is made by the colliders; its box is better than a hole
        btVector3 amin, amax;
        shape->getAabb(btTransform::getIdentity(), amin, amax);
        TriangleSink boxSink(out, pose * btTransform(btQuaternion::getIdentity(), (amin + amax) / 2), shift);
        AddBox(boxSink, (amax - amin) / 2);
        break;
      }
    }
    if (out.triangles.size() == before) continue;
    ++out.colliders;
    if (shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
      out.solids.push_back({static_cast<int>(before / 3), static_cast<int>((out.triangles.size() - before) / 3)});
  }
}

}  // namespace Engine
