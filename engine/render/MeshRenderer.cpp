/*
 * Manages a renderer's materials and lists it for drawing only while it is enabled. The destructor
 * also removes it, so the list is not left with a pointer to a destroyed object.
 */
#include "engine/render/MeshRenderer.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderRegistry.h"

namespace Engine {

Material& MeshRenderer::GetMaterial(int index) {
  if (index < 0 || index >= MaterialCount())
    throw std::out_of_range("material index " + std::to_string(index) + " of " + std::to_string(MaterialCount()));
  return _materials[static_cast<size_t>(index)];
}

// The reference points into the vector, so adding or removing materials can invalidate it.
Material& MeshRenderer::GetSharedMaterial() {
  if (_materials.empty()) _materials.emplace_back();
  return _materials.front();
}

int MeshRenderer::RemoveMaterialsNamed(std::string_view part) {
  const size_t before = _materials.size();
  std::erase_if(_materials, [&](const Material& m) { return m.name.find(part) != std::string::npos; });
  return static_cast<int>(before - _materials.size());
}

// A failed search stores null, so the next call searches again and finds a filter added later.
MeshFilter* MeshRenderer::Filter() const {
  if (MeshFilter* f = filter_.Get()) return f;
  MeshFilter* f = GetComponent<MeshFilter>();
  filter_.Reset(f);
  return f;
}

MeshRenderer::~MeshRenderer() { RenderList<MeshRenderer>::Remove(this); }
void MeshRenderer::OnEnable() { RenderList<MeshRenderer>::Add(this); }
void MeshRenderer::OnDisable() { RenderList<MeshRenderer>::Remove(this); }

}  // namespace Engine
