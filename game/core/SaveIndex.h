#pragma once
// The components a session capture reads (loose items, car parts, saved scene
// objects), listed by those components themselves so a save never walks the
// whole scene. A component enters when it first becomes active (Awake) and
// leaves when destroyed; the capture skips entries whose object is inactive
// now, which is what a walk of the active objects would find. Order is the
// order of entry; the capture sorts into its own order.

#include <cstddef>

#include "engine/core/Engine.h"
#include "engine/core/SlotList.h"

namespace Rustwind {

class Item;
class CarPartBase;
class SaveRObject;

// Each listed type holds `size_t _saveIndexSlot` and befriends SaveIndex.
class SaveIndex : public Engine::RuntimeSystem {
  template <class T>
  struct Slot {
    static size_t& Of(T& t) { return t._saveIndexSlot; }
  };

 public:
  template <class T>
  using List = Engine::SlotList<T*, Slot<T>>;

  template <class T>
  static void Enter(T* c) {
    Engine::Runtime::Get().Service<SaveIndex>().Of<T>().PushBack(c);
  }
  template <class T>
  static void Leave(T* c) {
    if (!Engine::Runtime::Exists()) return;
    if (SaveIndex* index = Engine::Runtime::Get().FindService<SaveIndex>()) index->Of<T>().Remove(c);
  }

  // The index of the running game, made on first use.
  static SaveIndex& Get() { return Engine::Runtime::Get().Service<SaveIndex>(); }

  const List<Item>& Items() const { return _items; }
  const List<CarPartBase>& Parts() const { return _parts; }
  const List<SaveRObject>& SaveObjects() const { return _saveObjects; }

 private:
  template <class T>
  List<T>& Of() {
    if constexpr (std::is_same_v<T, Item>) return _items;
    else if constexpr (std::is_same_v<T, CarPartBase>) return _parts;
    else return _saveObjects;
  }

  List<Item> _items;
  List<CarPartBase> _parts;
  List<SaveRObject> _saveObjects;
};

}  // namespace Rustwind
