#pragma once
// Draws the MeshFilter of its object with an ordered list of materials, one per
// sub-mesh. Disabling the component hides the object.

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace Engine {

class MeshFilter;

class MeshRenderer : public Component {
  RW_COMPONENT(MeshRenderer)
 public:
  static void Reflect(FieldList<MeshRenderer>& f) {
    f.Add("_materials", &MeshRenderer::_materials);
    f.Add("_castShadows", &MeshRenderer::_castShadows);
  }

  std::vector<Material>& Materials() { return _materials; }
  const std::vector<Material>& Materials() const { return _materials; }
  // The material at `index`; throws std::out_of_range past the end.
  Material& GetMaterial(int index);
  // The first material (added when the list is empty).
  Material& GetSharedMaterial();
  int MaterialCount() const { return static_cast<int>(_materials.size()); }
  void AddMaterial(Material m) { _materials.push_back(std::move(m)); }
  // Removes every material whose name contains `part`; returns how many went.
  int RemoveMaterialsNamed(std::string_view part);

  bool CastShadows() const { return _castShadows; }
  void SetCastShadows(bool v) { _castShadows = v; }
  // The object's MeshFilter (looked up once and remembered while it lives).
  MeshFilter* Filter() const;
  ~MeshRenderer() override;

  // What the renderer keeps per object between frames, refreshed when the
  // transform's version or the mesh changes: the precise world position and
  // the float rotation-and-scale, the bounds' centre offset and radius.
  struct DrawCache {
    bool valid = false;
    uint32_t transformVersion = 0;
    const Mesh* mesh = nullptr;
    uint32_t meshVersion = 0;
    glm::dvec3 worldPosition{0.0};
    glm::mat3 linear{1.0f};
    Vec3 centreOffset{0.0f};  // world axes, from the object's origin
    float radius = 0.0f;
  };
  DrawCache& RenderCache() const { return drawCache_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<Material> _materials;
  bool _castShadows = true;
  mutable DrawCache drawCache_;
  mutable Ref<MeshFilter> filter_;
};

}  // namespace Engine
