#pragma once
// A material slot of a mesh renderer: a name, the base and emission colours,
// and shader keywords. Held by value in the renderer, so copying an object
// copies its materials and tinting one copy never tints another.
//
// Colour names: "_BaseColor" (also "_Color"), "_EmissionColor" (drawn only with
// the keyword "_EMISSION" enabled); other names are kept for the game.
// A material whose name contains "Outline" is not drawn as a surface: it makes
// the renderer draw an outline of its object in the material's "_BaseColor",
// "_OutlineWidth" pixels wide.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

// A named extra property of a material.
struct NamedColor {
  std::string name;
  Color value{0, 0, 0, 1};
  static void Reflect(FieldList<NamedColor>& f) {
    f.Add("name", &NamedColor::name);
    f.Add("value", &NamedColor::value);
  }
};
struct NamedFloat {
  std::string name;
  float value = 0;
  static void Reflect(FieldList<NamedFloat>& f) {
    f.Add("name", &NamedFloat::name);
    f.Add("value", &NamedFloat::value);
  }
};

class Material {
 public:
  Material() = default;
  explicit Material(std::string name, const Color& baseColor = Color(1.0f)) : name(std::move(name)), color(baseColor) {}

  std::string name = "Default";
  Color color{1.0f};                  ///< "_BaseColor"
  Color emissionColor{0, 0, 0, 1};    ///< "_EmissionColor", may exceed 1 for glow
  bool emission = false;              ///< keyword "_EMISSION"
  float smoothness = 0.3f;            ///< specular highlight strength, 0..1
  std::vector<NamedColor> colors;     ///< other colour properties
  std::vector<NamedFloat> floats;     ///< float properties ("_OutlineWidth")
  std::vector<std::string> keywords;  ///< other enabled keywords

  static void Reflect(FieldList<Material>& f) {
    f.Add("name", &Material::name);
    f.Add("color", &Material::color);
    f.Add("emissionColor", &Material::emissionColor);
    f.Add("emission", &Material::emission);
    f.Add("smoothness", &Material::smoothness);
    f.Add("colors", &Material::colors);
    f.Add("floats", &Material::floats);
    f.Add("keywords", &Material::keywords);
  }

  const std::string& Name() const { return name; }
  void SetName(std::string n) { name = std::move(n); }
  bool IsOutline() const { return name.find("Outline") != std::string::npos; }

  void SetColor(std::string_view property, const Color& c);
  // Opaque black for a colour never set.
  Color GetColor(std::string_view property) const;
  bool HasColor(std::string_view property) const;
  void SetFloat(std::string_view property, float v);
  float GetFloat(std::string_view property, float fallback = 0.0f) const;

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
};

}  // namespace Engine
