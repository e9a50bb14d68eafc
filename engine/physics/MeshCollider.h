#pragma once
// Mesh shapes: a convex hull of the vertices, or (static only) the triangle
// mesh itself. A non-convex mesh on a body is simulated as its convex hull.
#include "engine/physics/Collider.h"

namespace Engine {

class MeshCollider final : public Collider {
  RW_COMPONENT(MeshCollider)
 public:
  bool Convex() const { return convex_; }
  void SetConvex(bool c) {
    convex_ = c;
    ShapeChanged();
  }
  // Vertices in the object's local space; three indices per triangle.
  void SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    ShapeChanged();
  }
  const std::vector<Vec3>& Vertices() const { return vertices_; }
  const std::vector<int>& Triangles() const { return triangles_; }

  ColliderShape Shape() const override {
    ColliderShape s;
    s.kind = convex_ ? ColliderShape::Kind::ConvexMesh : ColliderShape::Kind::TriangleMesh;
    s.vertices = &vertices_;
    s.triangles = &triangles_;
    return s;
  }
  static void Reflect(FieldList<MeshCollider>& f) {
    Collider::Reflect(f);
    f.Add("convex", &MeshCollider::convex_);
    f.Add("vertices", &MeshCollider::vertices_);
    f.Add("triangles", &MeshCollider::triangles_);
  }

 private:
  bool convex_ = false;
  std::vector<Vec3> vertices_;
  std::vector<int> triangles_;
};

}  // namespace Engine
