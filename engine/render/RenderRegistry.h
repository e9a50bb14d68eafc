#pragma once
// Live lists of the enabled render components, kept by their OnEnable and
// OnDisable so the renderer never walks the scene.

#include <algorithm>
#include <vector>

namespace Engine {

template <class T>
class RenderList {
 public:
  static std::vector<T*>& Items() {
    static std::vector<T*> items;
    return items;
  }
  static void Add(T* t) {
    auto& v = Items();
    if (std::find(v.begin(), v.end(), t) == v.end()) v.push_back(t);
  }
  static void Remove(T* t) { std::erase(Items(), t); }
};

}  // namespace Engine
