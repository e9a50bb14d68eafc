#pragma once
// Multicast events: handlers run synchronously in the order added. Adding or
// removing while raising is safe; a raise uses the list as it was when it began.

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

using EventToken = uint64_t;

template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  // Adds a free handler; the token removes it.
  EventToken Add(Fn fn) {
    Handler h;
    h.token = NextToken();
    h.fn = std::move(fn);
    Mutate().push_back(std::move(h));
    return list_->back().token;
  }
  // Adds a member handler; removing uses the same object and member.
  template <class T>
  void Add(T* object, void (T::*member)(Args...)) {
    Handler h;
    h.token = NextToken();
    h.object = object;
    std::memcpy(h.key, &member, std::min(sizeof(member), sizeof(h.key)));
    h.fn = [object, member](Args... args) { (object->*member)(args...); };
    Mutate().push_back(std::move(h));
  }
  void Remove(EventToken token) {
    if (!list_) return;
    for (size_t i = 0; i < list_->size(); ++i)
      if ((*list_)[i].token == token) {
        Mutate().erase(list_->begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  // Removes the last matching handler; an absent one is ignored.
  template <class T>
  void Remove(T* object, void (T::*member)(Args...)) {
    if (!list_) return;
    char key[sizeof(Handler::key)] = {};
    std::memcpy(key, &member, std::min(sizeof(member), sizeof(key)));
    for (size_t i = list_->size(); i-- > 0;) {
      const Handler& h = (*list_)[i];
      if (h.object == object && std::memcmp(h.key, key, sizeof(key)) == 0) {
        Mutate().erase(list_->begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }
  void Clear() { list_.reset(); }
  size_t Count() const { return list_ ? list_->size() : 0; }
  bool Empty() const { return Count() == 0; }

  void Invoke(Args... args) const {
    if (!list_) return;
    const std::shared_ptr<const std::vector<Handler>> snapshot = list_;  // survives changes made by handlers
    for (const Handler& h : *snapshot) h.fn(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  struct Handler {
    EventToken token = 0;
    const void* object = nullptr;
    char key[2 * sizeof(void*)] = {};
    Fn fn;
  };
  static EventToken NextToken() {
    static EventToken next = 1;
    return next++;
  }
  // Copy on write: a raise in progress keeps its own snapshot.
  std::vector<Handler>& Mutate() {
    if (!list_) list_ = std::make_shared<std::vector<Handler>>();
    else if (list_.use_count() > 1) list_ = std::make_shared<std::vector<Handler>>(*list_);
    return *list_;
  }
  std::shared_ptr<std::vector<Handler>> list_;
};

}  // namespace Engine
