/*
 * Keeps a named material with the outline's colour and width on the renderers of an object and its
 * children. Setters only store the value while the component is inactive; enabling applies it, and
 * disabling removes the materials by name.
 */
#include "engine/render/Outline.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

namespace Engine {

void Outline::SetOutlineColor(const Color& c) {
  _color = c;
  if (IsActiveAndEnabled()) Apply();
}

void Outline::SetOutlineWidth(float w) {
  _width = w;
  if (IsActiveAndEnabled()) Apply();
}

void Outline::Apply() {
  for (MeshRenderer* r : GetGameObject()->GetComponentsInChildren<MeshRenderer>(true)) {
    Material* mat = nullptr;
    for (auto& m : r->Materials())
      if (m.name == kMaterialName) mat = &m;
    if (!mat) {
      r->AddMaterial(Material(kMaterialName));
      // Taken after adding, because growth can move the materials.
      mat = &r->Materials().back();
    }
    mat->color = _color;
    mat->SetFloat("_OutlineWidth", _width);
  }
}

void Outline::OnEnable() { Apply(); }

void Outline::OnDisable() {
  for (MeshRenderer* r : GetGameObject()->GetComponentsInChildren<MeshRenderer>(true))
    r->RemoveMaterialsNamed(kMaterialName);
}

}  // namespace Engine
