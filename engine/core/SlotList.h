#pragma once
// An ordered list with O(1) removal, for registries that must cost the same
// however many objects have come and gone. Each element keeps its own slot
// number (the Slot policy's `static size_t& Of(T&)` gives it); removal leaves
// a hole that walks skip, and the holes are closed, keeping the order, once
// they outnumber the live entries, so removal is O(1) amortised. Ptr is a raw
// pointer or a std::unique_ptr.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

template <class Ptr, class Slot>
class SlotList {
 public:
  using element_type = typename std::pointer_traits<Ptr>::element_type;

  class iterator {
   public:
    using value_type = Ptr;
    using reference = const Ptr&;
    using difference_type = std::ptrdiff_t;
    iterator(const std::vector<Ptr>* items, size_t i) : items_(items), i_(i) { Skip(); }
    reference operator*() const { return (*items_)[i_]; }
    const Ptr* operator->() const { return &(*items_)[i_]; }
    iterator& operator++() {
      ++i_;
      Skip();
      return *this;
    }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

   private:
    void Skip() {
      while (i_ < items_->size() && !(*items_)[i_]) ++i_;
    }
    const std::vector<Ptr>* items_;
    size_t i_;
  };

  iterator begin() const { return iterator(&items_, 0); }
  iterator end() const { return iterator(&items_, items_.size()); }
  // Live entries.
  size_t size() const { return items_.size() - holes_; }
  bool empty() const { return size() == 0; }

  void PushBack(Ptr p) {
    Slot::Of(*p) = items_.size();
    items_.push_back(std::move(p));
  }

  bool Contains(const element_type* p) const {
    const size_t i = Slot::Of(*const_cast<element_type*>(p));
    return i < items_.size() && std::to_address(items_[i]) == p;
  }

  // Takes the element out and hands it back; empty when it is not listed here.
  Ptr Remove(const element_type* p) {
    if (!p || !Contains(p)) return Ptr{};
    const size_t i = Slot::Of(*const_cast<element_type*>(p));
    Ptr out = std::move(items_[i]);
    items_[i] = Ptr{};
    ++holes_;
    while (!items_.empty() && !items_.back()) {  // the newest entries leave no hole
      items_.pop_back();
      --holes_;
    }
    if (!paused_ && holes_ > 16 && holes_ * 2 > items_.size()) Compact();
    return out;
  }

  // While paused, slots neither move nor are reused: a walk by slot index
  // (SlotCount, AtSlot) may remove entries as it goes.
  void PauseCompaction(bool paused) { paused_ = paused; }
  size_t SlotCount() const { return items_.size(); }
  const Ptr& AtSlot(size_t i) const { return items_[i]; }

  void Compact() {
    size_t w = 0;
    for (size_t r = 0; r < items_.size(); ++r) {
      if (!items_[r]) continue;
      Slot::Of(*items_[r]) = w;
      if (w != r) items_[w] = std::move(items_[r]);
      ++w;
    }
    items_.resize(w);
    holes_ = 0;
  }

  void Clear() {
    items_.clear();
    holes_ = 0;
  }

 private:
  std::vector<Ptr> items_;
  size_t holes_ = 0;
  bool paused_ = false;
};

}  // namespace Engine
