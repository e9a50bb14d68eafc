/*
 * Looks up the shared primitive named by the shape on first request and keeps it.
 */
#include "engine/render/MeshFilter.h"

namespace Engine {

const std::shared_ptr<Mesh>& MeshFilter::GetMesh() {
  if (!_mesh && !_shape.empty()) _mesh = Mesh::Primitive(_shape);
  return _mesh;
}

}  // namespace Engine
