#pragma once
// Live lists of the enabled render components, kept by their OnEnable and
// OnDisable so the renderer never walks the scene.

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <vector>

namespace Engine {

template <class T>
class RenderList {
 public:
  static std::vector<T*>& Items() {
    static std::vector<T*> items;
    return items;
  }
  // Membership is kept beside the list: a scan of thousands of renderers per
  // enable made restoring a long session quadratic. The list keeps its order.
  static void Add(T* t) {
    if (Members().insert(t).second) Items().push_back(t);
  }
  static void Remove(T* t) {
    if (!Members().erase(t)) return;
    auto& v = Items();
    // The newest are the likeliest to go (a segment or a copy released soon after).
    auto it = std::find(v.rbegin(), v.rend(), t);
    if (it != v.rend()) v.erase(std::next(it).base());
  }

 private:
  static std::unordered_set<const T*>& Members() {
    static std::unordered_set<const T*> members;
    return members;
  }
};

}  // namespace Engine
