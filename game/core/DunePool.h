#pragma once
// A minimal object pool whose behaviour is given by three functions.

#include <functional>
#include <vector>

#include "engine/core/Log.h"

namespace Rustwind {

template <class T>
class DunePool {
 public:
  DunePool(std::function<T()> createInstance, std::function<T()> get, std::function<void(T)> release)
      : createInstance(std::move(createInstance)), get(std::move(get)), release(std::move(release)) {}

  int MaxPoolSize = 10;

  // Fills the pool with MaxPoolSize new instances.
  void Initialize() {
    for (int i = 0; i < MaxPoolSize; ++i) _poolList.push_back(createInstance());
  }

  // Hands out the result of the get function. A pool without one refuses
  // (false, error logged) instead of failing on the call.
  bool TryGet(T& instance) {
    if (!get) {
      Engine::Log::Error("[DunePool] TryGet: the pool has no get function");
      return false;
    }
    instance = get();
    return true;
  }

  void Release(T instance) {
    if (release) release(std::move(instance));
  }

  std::vector<T>& Pool() { return _poolList; }
  const std::vector<T>& Pool() const { return _poolList; }

 private:
  std::vector<T> _poolList;
  const std::function<T()> createInstance;
  const std::function<T()> get;
  const std::function<void(T)> release;
};

}  // namespace Rustwind
