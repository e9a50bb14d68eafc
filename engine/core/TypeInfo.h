#pragma once
// Runtime type information of components: name, factory, execution order and
// the list of serialised fields declared by the type's Reflect function.
//
// A component declares its fields once:
//   static void Reflect(Engine::FieldList<MyComponent>& f) {
//     Base::Reflect(f);            // bases write Reflect as a template on the owner
//     f.Add("_speed", &MyComponent::_speed);
//   }
// The same list copies templates, loads content, feeds the inspector and the
// save helpers. Plain structs used as fields may declare Reflect the same way.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {

class Component;

// Source object -> its copy, used to point references inside a copied tree at the copy.
using RefRemap = std::unordered_map<const Object*, Object*>;

enum class FieldKind { Bool, Int, Float, Double, String, Vec2, Vec3, Vec4, Quat, Enum, Ref, List, Struct, Other };

// Copy rule of a field type. The default assigns; references are remapped and
// lists and reflected structs are copied element by element.
template <class F, class = void>
struct FieldTraits {
  static constexpr FieldKind kKind = std::is_enum_v<F> ? FieldKind::Enum : FieldKind::Other;
  static void Copy(F& dst, const F& src, const RefRemap&) { dst = src; }
};

// One serialised field, type-erased over its owner (a component or a struct).
class FieldInfo {
 public:
  FieldInfo(std::string name, FieldKind kind, std::type_index type)
      : name_(std::move(name)), kind_(kind), type_(type) {}
  virtual ~FieldInfo() = default;

  const std::string& Name() const { return name_; }
  FieldKind Kind() const { return kind_; }
  // The C++ type of the field itself.
  std::type_index Type() const { return type_; }

  virtual void Copy(void* dstOwner, const void* srcOwner, const RefRemap& remap) const = 0;
  virtual void* Address(void* owner) const = 0;
  const void* Address(const void* owner) const { return Address(const_cast<void*>(owner)); }

  template <class F>
  F* As(void* owner) const {
    return type_ == std::type_index(typeid(F)) ? static_cast<F*>(Address(owner)) : nullptr;
  }

 private:
  std::string name_;
  FieldKind kind_;
  std::type_index type_;
};

template <class Owner, class F>
class MemberField final : public FieldInfo {
 public:
  MemberField(std::string name, F Owner::*member)
      : FieldInfo(std::move(name), FieldTraits<F>::kKind, typeid(F)), member_(member) {}
  void Copy(void* dst, const void* src, const RefRemap& remap) const override {
    FieldTraits<F>::Copy(static_cast<Owner*>(dst)->*member_, static_cast<const Owner*>(src)->*member_, remap);
  }
  void* Address(void* owner) const override { return &(static_cast<Owner*>(owner)->*member_); }

 private:
  F Owner::*member_;
};

using FieldVector = std::vector<std::unique_ptr<FieldInfo>>;

template <class Owner>
class FieldList {
 public:
  explicit FieldList(FieldVector& out) : out_(out) {}
  // Accepts members of Owner and of its bases.
  template <class C, class F>
  FieldList& Add(std::string name, F C::*member) {
    static_assert(std::is_base_of_v<C, Owner>);
    F Owner::*m = member;
    for (auto& f : out_)
      if (f->Name() == name) {  // a derived type redeclares a base field
        f = std::make_unique<MemberField<Owner, F>>(std::move(name), m);
        return *this;
      }
    out_.push_back(std::make_unique<MemberField<Owner, F>>(std::move(name), m));
    return *this;
  }

 private:
  FieldVector& out_;
};

template <class T>
concept HasReflect = requires(FieldList<T>& f) { T::Reflect(f); };

// Field list of a plain struct that declares Reflect.
template <class S>
const FieldVector& StructFields() {
  static const FieldVector fields = [] {
    FieldVector v;
    FieldList<S> list(v);
    S::Reflect(list);
    return v;
  }();
  return fields;
}

template <class F>
struct FieldTraits<F, std::enable_if_t<HasReflect<F> && !std::is_base_of_v<Object, F>>> {
  static constexpr FieldKind kKind = FieldKind::Struct;
  static void Copy(F& dst, const F& src, const RefRemap& remap) {
    for (auto& f : StructFields<F>()) f->Copy(&dst, &src, remap);
  }
};

template <class U>
struct FieldTraits<Ref<U>> {
  static constexpr FieldKind kKind = FieldKind::Ref;
  static void Copy(Ref<U>& dst, const Ref<U>& src, const RefRemap& remap) {
    U* target = src.Get();
    if (target) {
      auto it = remap.find(dynamic_cast<const Object*>(target));
      if (it != remap.end()) {
        dst = Ref<U>(dynamic_cast<U*>(it->second));
        return;
      }
    }
    dst = src;
  }
};

template <class E>
struct FieldTraits<std::vector<E>> {
  static constexpr FieldKind kKind = FieldKind::List;
  static void Copy(std::vector<E>& dst, const std::vector<E>& src, const RefRemap& remap) {
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) FieldTraits<E>::Copy(dst[i], src[i], remap);
  }
};

#define RW_FIELD_KIND(T, K)                                                         \
  template <>                                                                        \
  struct FieldTraits<T> {                                                            \
    static constexpr FieldKind kKind = FieldKind::K;                                 \
    static void Copy(T& dst, const T& src, const RefRemap&) { dst = src; }           \
  };
RW_FIELD_KIND(bool, Bool)
RW_FIELD_KIND(int, Int)
RW_FIELD_KIND(float, Float)
RW_FIELD_KIND(double, Double)
RW_FIELD_KIND(std::string, String)
RW_FIELD_KIND(Vec2, Vec2)
RW_FIELD_KIND(Vec3, Vec3)
RW_FIELD_KIND(Vec4, Vec4)
RW_FIELD_KIND(Quat, Quat)
#undef RW_FIELD_KIND

// The description of one component type.
class TypeInfo {
 public:
  const std::string& Name() const { return name_; }
  std::type_index CppType() const { return cppType_; }
  int ExecutionOrder() const { return executionOrder_; }
  bool CanCreate() const { return static_cast<bool>(factory_); }
  // A new, unattached instance; nullptr for abstract types.
  std::unique_ptr<Component> Create() const;
  const FieldVector& Fields() const { return fields_; }
  const FieldInfo* FindField(std::string_view name) const;
  // The address a field list of this type expects for a component of it.
  void* FieldOwner(Component* c) const { return toOwner_(c); }
  const void* FieldOwner(const Component* c) const { return toOwner_(const_cast<Component*>(c)); }

  static const TypeInfo* Find(std::string_view name);
  static std::vector<const TypeInfo*> All();

  template <class T>
  static const TypeInfo& Of(const char* name);

 private:
  static TypeInfo& Register(std::unique_ptr<TypeInfo> info);

  std::string name_;
  std::type_index cppType_ = typeid(void);
  int executionOrder_ = 0;
  std::function<std::unique_ptr<Component>()> factory_;
  void* (*toOwner_)(Component*) = nullptr;
  FieldVector fields_;
};

template <class T>
concept HasExecutionOrder = requires { T::kExecutionOrder; };

template <class T>
const TypeInfo& TypeInfo::Of(const char* name) {
  static const TypeInfo& info = [name]() -> TypeInfo& {
    auto t = std::unique_ptr<TypeInfo>(new TypeInfo());
    t->name_ = name;
    t->cppType_ = typeid(T);
    if constexpr (HasExecutionOrder<T>) t->executionOrder_ = T::kExecutionOrder;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      t->factory_ = [] { return std::unique_ptr<Component>(new T()); };
    t->toOwner_ = [](Component* c) -> void* { return static_cast<T*>(c); };
    if constexpr (HasReflect<T>) {
      FieldList<T> list(t->fields_);
      T::Reflect(list);
    }
    return Register(std::move(t));
  }();
  return info;
}

}  // namespace Engine

// Put at the top of every component class body. Gives the type its TypeInfo
// under its own name; `StaticType()` registers it on first use.
#define RW_COMPONENT(T)                                                               \
 public:                                                                              \
  static const ::Engine::TypeInfo& StaticType() { return ::Engine::TypeInfo::Of<T>(#T); } \
  const ::Engine::TypeInfo& GetType() const override { return StaticType(); }         \
                                                                                      \
 private:
