#pragma once

#include <string>

#include "engine/core/Engine.h"

namespace Rustwind {

// One car object template and the id it is found by.
struct TemplateEntry {
  std::string Id;
  Engine::Ref<Engine::GameObject> Template;

  static void Reflect(Engine::FieldList<TemplateEntry>& f) {
    f.Add("Id", &TemplateEntry::Id);
    f.Add("Template", &TemplateEntry::Template);
  }
};

}  // namespace Rustwind
