/*
 * Holds the registry of component types, from which they are looked up by name, listed and
 * instantiated. Register hands ownership to one container and indexes the raw pointer by name in
 * another, so descriptions stay at a fixed address.
 */
#include "engine/core/TypeInfo.h"

#include <map>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {
// Created on first use, so types may register during static initialisation. std::less<> lets Find
// search by string_view without building a string.
std::map<std::string, TypeInfo*, std::less<>>& Registry() {
  static std::map<std::string, TypeInfo*, std::less<>> r;
  return r;
}
std::vector<std::unique_ptr<TypeInfo>>& Storage() {
  static std::vector<std::unique_ptr<TypeInfo>> s;
  return s;
}
}  // namespace

std::unique_ptr<Component> TypeInfo::Create() const { return factory_ ? factory_() : nullptr; }

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  for (auto& f : fields_)
    if (f->Name() == name) return f.get();
  return nullptr;
}

const TypeInfo* TypeInfo::Find(std::string_view name) {
  auto& r = Registry();
  auto it = r.find(name);
  return it == r.end() ? nullptr : it->second;
}

// Comes out in name order, as the map is sorted.
std::vector<const TypeInfo*> TypeInfo::All() {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : Registry()) out.push_back(t);
  return out;
}

TypeInfo& TypeInfo::Register(std::unique_ptr<TypeInfo> info) {
  TypeInfo* raw = info.get();
  auto& r = Registry();
  if (r.count(raw->name_)) Log::Error("Two component types are named {}", raw->name_);
  // On a duplicate name the newer type wins lookups; the older description stays in Storage, so
  // references to it remain valid.
  r[raw->name_] = raw;
  Storage().push_back(std::move(info));
  return *raw;
}

}  // namespace Engine
