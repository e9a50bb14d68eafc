#pragma once
// Outline highlight: while enabled, every mesh renderer of its object and of
// its children carries an extra "OutlineFill" material, and the renderer draws
// a band of that colour around the object. Disabling or removing the component
// takes the materials away again.

#include "engine/core/Component.h"

namespace Engine {

class Outline : public Component {
  RW_COMPONENT(Outline)
 public:
  static constexpr const char* kMaterialName = "OutlineFill";

  static void Reflect(FieldList<Outline>& f) {
    f.Add("_color", &Outline::_color);
    f.Add("_width", &Outline::_width);
  }

  Color OutlineColor() const { return _color; }
  void SetOutlineColor(const Color& c);
  float OutlineWidth() const { return _width; }  ///< pixels
  void SetOutlineWidth(float w);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Apply();
  Color _color{1.0f, 0.85f, 0.2f, 1.0f};
  float _width = 4.0f;
};

}  // namespace Engine
