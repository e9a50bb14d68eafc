#pragma once
// The mesh an object shows. Content names a unit primitive in `_shape`
// ("Cube", "Sphere", "Cylinder", "Cone", "Capsule", "Plane", "Quad"); code may
// set any mesh.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace Engine {

class MeshFilter : public Component {
  RW_COMPONENT(MeshFilter)
 public:
  static void Reflect(FieldList<MeshFilter>& f) {
    f.Add("_shape", &MeshFilter::_shape);
    f.Add("_mesh", &MeshFilter::_mesh);
  }

  // The mesh, built from `_shape` on first use when none was set.
  const std::shared_ptr<Mesh>& GetMesh();
  void SetMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }
  const std::string& Shape() const { return _shape; }
  void SetShape(std::string shape) {
    _shape = std::move(shape);
    _mesh.reset();
  }

 private:
  std::string _shape;
  std::shared_ptr<Mesh> _mesh;
};

}  // namespace Engine
