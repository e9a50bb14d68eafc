/*
 * Reads and writes material properties by name. Names with a field of their own go to that field;
 * the rest live in lists searched from the front, where a write replaces a match or appends. Each
 * setter and its getter must route the same names alike, or a written value would not be read
 * back.
 */
#include "engine/render/Material.h"

#include <algorithm>

namespace Engine {

namespace {
// Both names reach one field, so a colour set as "_Color" reads back as "_BaseColor".
bool IsBase(std::string_view p) { return p == "_BaseColor" || p == "_Color"; }
}  // namespace

void Material::SetColor(std::string_view property, const Color& c) {
  if (IsBase(property)) {
    color = c;
    return;
  }
  if (property == "_EmissionColor") {
    emissionColor = c;
    return;
  }
  for (auto& [n, v] : colors)
    if (n == property) {
      v = c;
      return;
    }
  colors.push_back({std::string(property), c});
}

Color Material::GetColor(std::string_view property) const {
  if (IsBase(property)) return color;
  if (property == "_EmissionColor") return emissionColor;
  for (auto& [n, v] : colors)
    if (n == property) return v;
  return Color(0, 0, 0, 1);
}

bool Material::HasColor(std::string_view property) const {
  // True even if never set, because these fields start with defaults.
  if (IsBase(property) || property == "_EmissionColor") return true;
  return std::any_of(colors.begin(), colors.end(), [&](auto& p) { return p.name == property; });
}

void Material::SetFloat(std::string_view property, float v) {
  if (property == "_Smoothness" || property == "_Glossiness") {
    smoothness = v;
    return;
  }
  for (auto& [n, x] : floats)
    if (n == property) {
      x = v;
      return;
    }
  floats.push_back({std::string(property), v});
}

float Material::GetFloat(std::string_view property, float fallback) const {
  // The fallback is ignored here, since the field has a value from the start.
  if (property == "_Smoothness" || property == "_Glossiness") return smoothness;
  for (auto& [n, x] : floats)
    if (n == property) return x;
  return fallback;
}

void Material::EnableKeyword(std::string_view keyword) {
  if (keyword == "_EMISSION") {
    emission = true;
    return;
  }
  // The check keeps a keyword from being listed twice.
  if (!IsKeywordEnabled(keyword)) keywords.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
  if (keyword == "_EMISSION") {
    emission = false;
    return;
  }
  // Does nothing when the keyword is not listed.
  std::erase(keywords, keyword);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  if (keyword == "_EMISSION") return emission;
  return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

}  // namespace Engine
