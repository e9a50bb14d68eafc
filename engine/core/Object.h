#pragma once
// Base of every engine object, and weak references to them.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace Engine {

class Object;

// Shared by an object and every Ref to it; cleared when the object is destroyed.
struct ObjectHandle {
  Object* object = nullptr;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Increasing from creation, unique for the process.
  int32_t GetInstanceID() const { return instanceId_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // True once Destroy was requested; the object stays usable until the end of the frame.
  bool IsDestroyRequested() const { return destroyRequested_; }

  const std::shared_ptr<ObjectHandle>& Handle() const { return handle_; }

 protected:
  friend class Runtime;
  friend class GameObject;
  void MarkDestroyRequested() { destroyRequested_ = true; }
  // Makes every Ref to this object read as empty.
  void ReleaseHandle() { handle_->object = nullptr; }

 private:
  int32_t instanceId_;
  bool destroyRequested_ = false;
  std::string name_;
  std::shared_ptr<ObjectHandle> handle_;
};

// Weak reference: reads as empty once its target is destroyed. T may be an
// interface implemented by an engine object.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    Reset(other.Get());
  }

  void Reset(T* target = nullptr) {
    ptr_ = target;
    handle_.reset();
    if (target) {
      const Object* object = dynamic_cast<const Object*>(target);
      if (object) handle_ = object->Handle();
      else ptr_ = nullptr;
    }
  }

  T* Get() const { return handle_ && handle_->object ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  // True when the reference was set, even if its target is gone since.
  bool WasSet() const { return handle_ != nullptr; }

  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<ObjectHandle> handle_;
};

// True when the object exists (not null and not yet destroyed).
inline bool Alive(const Object* o) { return o != nullptr && o->Handle()->object != nullptr; }

}  // namespace Engine
