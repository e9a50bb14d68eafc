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
//
// Content form of field values (JSON):
//   bool, integers, float, double, std::string  as JSON values
//   Vec2/Vec3/Vec4                               [x, y] / [x, y, z] / [x, y, z, w]
//   Color (= Vec4)                               [r, g, b, a] or "#RRGGBB" / "#RRGGBBAA"
//   Quat                                         Euler degrees [x, y, z] (written so), or a
//                                                quaternion [x, y, z, w]
//   enums                                        by name when RW_ENUM_NAMES is declared, else
//                                                as the number
//   Ref<T>                                       a path: "Car/Body/Wheel FL:WheelCollider" in
//                                                the same file, "templates/wheel.json" or
//                                                "templates/car.json#Body:Rigidbody" in another
//   const T* (T a Reflect struct)                the asset path of a plain asset
//   std::vector<F>                               an array
//   Reflect structs                              an object of their fields

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/ParseNumber.h"

namespace Engine {

class Component;

// Source object -> its copy, used to point references inside a copied tree at the copy.
using RefRemap = std::unordered_map<const Object*, Object*>;

enum class FieldKind { Bool, Int, Float, Double, String, Vec2, Vec3, Vec4, Quat, Enum, Ref, List, Struct, Other };

class ContentReadContext;
template <class Owner>
class FieldList;

// Builds a plain asset of one type from its JSON object.
using PlainAssetLoader = std::shared_ptr<const void> (*)(const nlohmann::json& value, ContentReadContext& ctx);

// What field reading needs from the content loader: error reporting at the
// current place in the file, reference lookup and plain asset loading.
class ContentReadContext {
 public:
  virtual ~ContentReadContext() = default;
  // A content error at the current path; the value being read keeps its old state.
  virtual void Error(std::string_view message) = 0;
  // Appended to the current path while reading a nested value (".field", "[3]").
  virtual void PushPath(std::string_view segment) = 0;
  virtual void PopPath() = 0;
  // Looks a reference up; `cast` turns a candidate object into the wanted type
  // (null when it is not one). Returns the cast target, or null after reporting.
  virtual void* ResolveRef(std::string_view ref, const std::type_info& wanted, void* (*cast)(Object*)) = 0;
  // A shared, immutable plain asset by asset path; null after reporting.
  virtual const void* LoadPlainAsset(std::string_view path, const std::type_info& type, PlainAssetLoader load) = 0;
};

// What field writing needs: paths for references and plain assets.
class ContentWriteContext {
 public:
  virtual ~ContentWriteContext() = default;
  // The path of an object or component (null for none or when it cannot be named).
  virtual nlohmann::json RefPath(const Object* target) = 0;
  virtual nlohmann::json AssetPath(const void* plainAsset) = 0;
};

// ".name" or "[3]" style path segments.
inline std::string PathSegment(char lead, std::string_view name, std::string_view tail = {}) {
  std::string s;
  s.reserve(1 + name.size() + tail.size());
  s += lead;
  s.append(name);
  s.append(tail);
  return s;
}

// Pushes a path segment for the lifetime of the scope.
class ContentPathScope {
 public:
  ContentPathScope(ContentReadContext& ctx, std::string_view segment) : ctx_(ctx) { ctx_.PushPath(segment); }
  ~ContentPathScope() { ctx_.PopPath(); }
  ContentPathScope(const ContentPathScope&) = delete;
  ContentPathScope& operator=(const ContentPathScope&) = delete;

 private:
  ContentReadContext& ctx_;
};

// Names of an enumeration's values, declared once next to the enum with
// RW_ENUM_NAMES (see the end of this file).
template <class E>
class EnumTable {
 public:
  EnumTable(const char* typeName, const char* names, std::initializer_list<E> values) : typeName_(typeName) {
    std::string_view rest(names);
    for (E v : values) {
      const size_t comma = rest.find(',');
      std::string_view n = rest.substr(0, comma);
      while (!n.empty() && n.front() == ' ') n.remove_prefix(1);
      while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
      entries_.emplace_back(v, std::string(n));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  }
  const std::string& TypeName() const { return typeName_; }
  // Null for a value without a name.
  const std::string* NameOf(E v) const {
    for (auto& [value, name] : entries_)
      if (value == v) return &name;
    return nullptr;
  }
  bool Parse(std::string_view name, E& out) const {
    for (auto& [value, n] : entries_)
      if (n == name) {
        out = value;
        return true;
      }
    return false;
  }

 private:
  std::string typeName_;
  std::vector<std::pair<E, std::string>> entries_;
};

template <class E>
concept HasEnumNames = std::is_enum_v<E> && requires(E* p) {
  RwEnumNames(p);
};

template <class T>
concept HasReflect = requires(FieldList<T>& f) {
  T::Reflect(f);
};

// Reading and writing of the basic field values.
namespace ContentValue {

// A short quote of a JSON value for error messages.
inline std::string Quote(const nlohmann::json& v) {
  std::string s = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// The shortest decimal form of a float, so 0.1f is written as 0.1. A whole
// number whose plain digits are no longer than its exponent form keeps all
// its digits (996776576, not 996776600).
inline nlohmann::json FloatJson(float f) {
  if (!std::isfinite(f)) return 0.0;
  char buf[32];
  const char* end = fmt::format_to_n(buf, sizeof buf, "{}", f).out;  // shortest round trip
  // Significant digits n and decimal exponent x of that text.
  int n = 0, x = -1, lead = 0;
  bool point = false, any = false;
  const char* p = buf;
  for (; p < end && *p != 'e'; ++p) {
    if (*p == '.') point = true;
    if (*p < '0' || *p > '9') continue;
    if (!any && *p == '0') {
      if (point) --x;
      continue;
    }
    if (!point) ++x;
    any = true;
    ++lead;
    if (*p != '0') n = lead;
  }
  if (p < end) x += std::atoi(p + 1);
  const int scientificLength = n + (n > 1) + 2 + (std::abs(x) >= 100 ? 3 : 2);
  if (any && x >= n - 1 && x + 1 <= scientificLength) return static_cast<double>(f);
  double d = 0;
  ParseNumber(buf, end, d);
  return d;
}

inline bool ReadBool(bool& dst, const nlohmann::json& v, ContentReadContext& ctx) {
  if (!v.is_boolean()) {
    ctx.Error("expected true or false, got " + Quote(v));
    return false;
  }
  dst = v.get<bool>();
  return true;
}

template <class I>
bool ReadInteger(I& dst, const nlohmann::json& v, ContentReadContext& ctx) {
  if (!v.is_number_integer()) {
    ctx.Error("expected an integer, got " + Quote(v));
    return false;
  }
  bool inRange;
  if (v.is_number_unsigned()) {
    inRange = v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<I>::max());
  } else {
    const int64_t x = v.get<int64_t>();
    inRange = std::is_signed_v<I> ? (x >= static_cast<int64_t>(std::numeric_limits<I>::min()) &&
                                     (sizeof(I) >= 8 || x <= static_cast<int64_t>(std::numeric_limits<I>::max())))
                                  : x >= 0;
  }
  if (!inRange) {
    ctx.Error("integer " + Quote(v) + " is out of range");
    return false;
  }
  dst = v.get<I>();
  return true;
}

// Whether a JSON number converts to a float without leaving its range.
inline bool FitsFloat(const nlohmann::json& v) {
  return !v.is_number_float() || std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
}

template <class R>
bool ReadReal(R& dst, const nlohmann::json& v, ContentReadContext& ctx) {
  if (!v.is_number()) {
    ctx.Error("expected a number, got " + Quote(v));
    return false;
  }
  if (std::is_same_v<R, float> && !FitsFloat(v)) {
    ctx.Error("number " + Quote(v) + " is out of range");
    return false;
  }
  dst = v.get<R>();
  return true;
}

inline bool ReadString(std::string& dst, const nlohmann::json& v, ContentReadContext& ctx) {
  if (!v.is_string()) {
    ctx.Error("expected a string, got " + Quote(v));
    return false;
  }
  dst = v.get<std::string>();
  return true;
}

// N numbers into out; false (nothing reported) when the value is not such an array.
inline bool Numbers(const nlohmann::json& v, size_t n, float* out) {
  if (!v.is_array() || v.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!v[i].is_number() || !FitsFloat(v[i])) return false;
    out[i] = v[i].get<float>();
  }
  return true;
}

template <int N>
bool ReadVec(glm::vec<N, float>& dst, const nlohmann::json& v, ContentReadContext& ctx) {
  float a[N];
  if (!Numbers(v, N, a)) {
    ctx.Error("expected an array of " + std::to_string(N) + " numbers, got " + Quote(v));
    return false;
  }
  for (int i = 0; i < N; ++i) dst[i] = a[i];
  return true;
}

// "#RRGGBB" or "#RRGGBBAA", channels 0..255 mapped to 0..1.
inline bool ParseHexColor(std::string_view s, Vec4& out) {
  if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    unsigned byte = 0;
    auto r = std::from_chars(s.data() + 1 + i * 2, s.data() + 3 + i * 2, byte, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + 3 + i * 2) return false;
    c[i] = static_cast<float>(byte) / 255.0f;
  }
  out = Vec4(c[0], c[1], c[2], c[3]);
  return true;
}

inline bool ReadVec4(Vec4& dst, const nlohmann::json& v, ContentReadContext& ctx) {
  if (v.is_string()) {
    if (ParseHexColor(v.get_ref<const std::string&>(), dst)) return true;
  } else {
    float a[4];
    if (Numbers(v, 4, a)) {
      dst = Vec4(a[0], a[1], a[2], a[3]);
      return true;
    }
  }
  ctx.Error("expected an array of 4 numbers or \"#RRGGBB\", got " + Quote(v));
  return false;
}

inline bool ReadQuat(Quat& dst, const nlohmann::json& v, ContentReadContext& ctx) {
  float a[4];
  if (Numbers(v, 3, a)) {
    dst = Math::Euler(Vec3(a[0], a[1], a[2]));
    return true;
  }
  if (Numbers(v, 4, a)) {
    const Quat q(a[3], a[0], a[1], a[2]);
    const float len = glm::length(q);
    if (len > 1e-6f) {
      dst = q / len;
      return true;
    }
  }
  ctx.Error("expected Euler angles [x, y, z] or a quaternion [x, y, z, w], got " + Quote(v));
  return false;
}

template <int N>
nlohmann::json WriteVec(const glm::vec<N, float>& v) {
  nlohmann::json a = nlohmann::json::array();
  for (int i = 0; i < N; ++i) a.push_back(FloatJson(v[i]));
  return a;
}

inline nlohmann::json WriteQuat(const Quat& q) { return WriteVec<3>(Math::EulerAngles(q)); }

// Builds a plain asset of type T (defined below, with the struct rules).
template <class T>
std::shared_ptr<const void> LoadPlain(const nlohmann::json& value, ContentReadContext& ctx);

}  // namespace ContentValue

// Copy and content rules of a field type. The default assigns; references are
// remapped and lists and reflected structs are copied element by element.
template <class F, class = void>
struct FieldTraits {
  static constexpr FieldKind kKind = std::is_enum_v<F> ? FieldKind::Enum : FieldKind::Other;
  static void Copy(F& dst, const F& src, const RefRemap&) { dst = src; }

  static bool Read(F& dst, const nlohmann::json& v, ContentReadContext& ctx) {
    if constexpr (HasEnumNames<F>) {
      const auto& table = RwEnumNames(static_cast<F*>(nullptr));
      if (v.is_string()) {
        if (table.Parse(v.get_ref<const std::string&>(), dst)) return true;
        ctx.Error("unknown " + table.TypeName() + " name " + ContentValue::Quote(v));
        return false;
      }
      using U = std::underlying_type_t<F>;
      U raw{};
      if (v.is_number_integer() && ContentValue::ReadInteger(raw, v, ctx) && table.NameOf(static_cast<F>(raw))) {
        dst = static_cast<F>(raw);
        return true;
      }
      ctx.Error("expected a " + table.TypeName() + " name, got " + ContentValue::Quote(v));
      return false;
    } else if constexpr (std::is_enum_v<F>) {
      std::underlying_type_t<F> raw{};
      if (!ContentValue::ReadInteger(raw, v, ctx)) return false;
      dst = static_cast<F>(raw);
      return true;
    } else if constexpr (std::is_integral_v<F> && !std::is_same_v<F, bool>) {
      return ContentValue::ReadInteger(dst, v, ctx);
    } else if constexpr (std::is_floating_point_v<F>) {
      return ContentValue::ReadReal(dst, v, ctx);
    } else if constexpr (std::is_pointer_v<F> && HasReflect<std::remove_cv_t<std::remove_pointer_t<F>>> &&
                         std::is_const_v<std::remove_pointer_t<F>>) {
      // A shared plain asset, named by its asset path.
      using T = std::remove_cv_t<std::remove_pointer_t<F>>;
      if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) {
        dst = nullptr;
        return true;
      }
      if (!v.is_string()) {
        ctx.Error("expected an asset path, got " + ContentValue::Quote(v));
        return false;
      }
      const void* asset = ctx.LoadPlainAsset(v.get_ref<const std::string&>(), typeid(T), &ContentValue::LoadPlain<T>);
      if (!asset) return false;
      dst = static_cast<const T*>(asset);
      return true;
    } else {
      (void)dst;
      (void)v;
      ctx.Error("this field type cannot be read from content");
      return false;
    }
  }

  static nlohmann::json Write(const F& v, ContentWriteContext& ctx) {
    (void)ctx;
    if constexpr (HasEnumNames<F>) {
      if (const std::string* name = RwEnumNames(static_cast<F*>(nullptr)).NameOf(v)) return *name;
      return static_cast<std::underlying_type_t<F>>(v);
    } else if constexpr (std::is_enum_v<F>) {
      return static_cast<std::underlying_type_t<F>>(v);
    } else if constexpr (std::is_integral_v<F> || std::is_same_v<F, double>) {
      return v;
    } else if constexpr (std::is_floating_point_v<F>) {
      return ContentValue::FloatJson(static_cast<float>(v));
    } else if constexpr (std::is_pointer_v<F> && HasReflect<std::remove_cv_t<std::remove_pointer_t<F>>> &&
                         std::is_const_v<std::remove_pointer_t<F>>) {
      return v ? ctx.AssetPath(v) : nlohmann::json();
    } else {
      (void)v;
      (void)ctx;
      return nullptr;
    }
  }
};

namespace ContentValue {
// Reads or writes through FieldTraits<F>; types whose traits have no content
// form report an error (reading) or write null.
template <class F>
bool ReadAs(F& dst, const nlohmann::json& v, ContentReadContext& ctx) {
  if constexpr (requires { FieldTraits<F>::Read(dst, v, ctx); }) {
    return FieldTraits<F>::Read(dst, v, ctx);
  } else {
    (void)dst;
    (void)v;
    ctx.Error("this field type cannot be read from content");
    return false;
  }
}
template <class F>
nlohmann::json WriteAs(const F& value, ContentWriteContext& ctx) {
  if constexpr (requires { FieldTraits<F>::Write(value, ctx); }) {
    return FieldTraits<F>::Write(value, ctx);
  } else {
    (void)value;
    (void)ctx;
    return nullptr;
  }
}
}  // namespace ContentValue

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
  // Sets the field from its content form; on error the field keeps its value.
  virtual bool Read(void* owner, const nlohmann::json& value, ContentReadContext& ctx) const {
    (void)owner;
    (void)value;
    ctx.Error("this field type cannot be read from content");
    return false;
  }
  // The field's content form (null when the type has none).
  virtual nlohmann::json Write(const void* owner, ContentWriteContext& ctx) const {
    (void)owner;
    (void)ctx;
    return nullptr;
  }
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
  bool Read(void* owner, const nlohmann::json& value, ContentReadContext& ctx) const override {
    return ContentValue::ReadAs(static_cast<Owner*>(owner)->*member_, value, ctx);
  }
  nlohmann::json Write(const void* owner, ContentWriteContext& ctx) const override {
    return ContentValue::WriteAs(static_cast<const Owner*>(owner)->*member_, ctx);
  }

 private:
  F Owner::*member_;
};

using FieldVector = std::vector<std::unique_ptr<FieldInfo>>;

namespace ContentValue {
// Reads the members of a JSON object into the listed fields. Unknown keys are
// errors, except the reserved ones; absent fields keep their values.
inline bool ReadFields(const FieldVector& fields, void* owner, const nlohmann::json& object, ContentReadContext& ctx,
                       std::initializer_list<std::string_view> reserved = {}) {
  if (!object.is_object()) {
    ctx.Error("expected an object, got " + Quote(object));
    return false;
  }
  bool ok = true;
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string& key = it.key();
    bool skip = false;
    for (std::string_view r : reserved) skip = skip || r == key;
    if (skip) continue;
    const FieldInfo* field = nullptr;
    for (auto& f : fields)
      if (f->Name() == key) {
        field = f.get();
        break;
      }
    if (!field) {
      ctx.Error("unknown field \"" + key + "\"");
      ok = false;
      continue;
    }
    ContentPathScope scope(ctx, PathSegment('.', key));
    ok = field->Read(owner, it.value(), ctx) && ok;
  }
  return ok;
}

inline nlohmann::json WriteFields(const FieldVector& fields, const void* owner, ContentWriteContext& ctx) {
  nlohmann::json out = nlohmann::json::object();
  for (auto& f : fields) out[f->Name()] = f->Write(owner, ctx);
  return out;
}
}  // namespace ContentValue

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
  static bool Read(F& dst, const nlohmann::json& v, ContentReadContext& ctx) {
    return ContentValue::ReadFields(StructFields<F>(), &dst, v, ctx);
  }
  static nlohmann::json Write(const F& v, ContentWriteContext& ctx) {
    return ContentValue::WriteFields(StructFields<F>(), &v, ctx);
  }
};

template <class T>
std::shared_ptr<const void> ContentValue::LoadPlain(const nlohmann::json& value, ContentReadContext& ctx) {
  auto asset = std::make_shared<T>();
  ReadAs(*asset, value, ctx);
  return asset;
}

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
  static bool Read(Ref<U>& dst, const nlohmann::json& v, ContentReadContext& ctx) {
    if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) {
      dst = nullptr;
      return true;
    }
    if (!v.is_string()) {
      ctx.Error("expected a reference path, got " + ContentValue::Quote(v));
      return false;
    }
    void* target = ctx.ResolveRef(v.get_ref<const std::string&>(), typeid(U),
                                  [](Object* o) -> void* { return dynamic_cast<U*>(o); });
    if (!target) return false;
    dst = Ref<U>(static_cast<U*>(target));
    return true;
  }
  static nlohmann::json Write(const Ref<U>& r, ContentWriteContext& ctx) {
    U* target = r.Get();
    return target ? ctx.RefPath(dynamic_cast<const Object*>(target)) : nlohmann::json();
  }
};

template <class E>
struct FieldTraits<std::vector<E>> {
  static constexpr FieldKind kKind = FieldKind::List;
  static void Copy(std::vector<E>& dst, const std::vector<E>& src, const RefRemap& remap) {
    if constexpr (std::is_same_v<E, bool>) {  // packed bits have no element references
      (void)remap;
      dst = src;
    } else {
      dst.resize(src.size());
      for (size_t i = 0; i < src.size(); ++i) FieldTraits<E>::Copy(dst[i], src[i], remap);
    }
  }
  // Replaces the whole list; elements that fail to read stay default.
  static bool Read(std::vector<E>& dst, const nlohmann::json& v, ContentReadContext& ctx) {
    if (!v.is_array()) {
      ctx.Error("expected an array, got " + ContentValue::Quote(v));
      return false;
    }
    std::vector<E> out(v.size());
    bool ok = true;
    for (size_t i = 0; i < v.size(); ++i) {
      ContentPathScope scope(ctx, PathSegment('[', std::to_string(i), "]"));
      E element{};
      if (ContentValue::ReadAs(element, v[i], ctx)) out[i] = std::move(element);
      else ok = false;
    }
    dst = std::move(out);
    return ok;
  }
  static nlohmann::json Write(const std::vector<E>& list, ContentWriteContext& ctx) {
    nlohmann::json a = nlohmann::json::array();
    for (size_t i = 0; i < list.size(); ++i) {
      const E& element = list[i];
      a.push_back(ContentValue::WriteAs(element, ctx));
    }
    return a;
  }
};

#define RW_FIELD_KIND(T, K, READ, WRITE)                                                        \
  template <>                                                                                   \
  struct FieldTraits<T> {                                                                       \
    static constexpr FieldKind kKind = FieldKind::K;                                            \
    static void Copy(T& dst, const T& src, const RefRemap&) { dst = src; }                      \
    static bool Read(T& dst, const nlohmann::json& v, ContentReadContext& ctx) { return READ; } \
    static nlohmann::json Write(const T& v, ContentWriteContext&) { return WRITE; }             \
  };
RW_FIELD_KIND(bool, Bool, ContentValue::ReadBool(dst, v, ctx), v)
RW_FIELD_KIND(int, Int, ContentValue::ReadInteger(dst, v, ctx), v)
RW_FIELD_KIND(float, Float, ContentValue::ReadReal(dst, v, ctx), ContentValue::FloatJson(v))
RW_FIELD_KIND(double, Double, ContentValue::ReadReal(dst, v, ctx), v)
RW_FIELD_KIND(std::string, String, ContentValue::ReadString(dst, v, ctx), v)
RW_FIELD_KIND(Vec2, Vec2, ContentValue::ReadVec<2>(dst, v, ctx), ContentValue::WriteVec<2>(v))
RW_FIELD_KIND(Vec3, Vec3, ContentValue::ReadVec<3>(dst, v, ctx), ContentValue::WriteVec<3>(v))
RW_FIELD_KIND(Vec4, Vec4, ContentValue::ReadVec4(dst, v, ctx), ContentValue::WriteVec<4>(v))
RW_FIELD_KIND(Quat, Quat, ContentValue::ReadQuat(dst, v, ctx), ContentValue::WriteQuat(v))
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
concept HasExecutionOrder = requires {
  T::kExecutionOrder;
};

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
#define RW_COMPONENT(T)                                                                   \
 public:                                                                                  \
  static const ::Engine::TypeInfo& StaticType() { return ::Engine::TypeInfo::Of<T>(#T); } \
  const ::Engine::TypeInfo& GetType() const override { return StaticType(); }             \
                                                                                          \
 private:

// Put once next to an enumeration, at namespace scope, to read and write it by
// name in content:  RW_ENUM_NAMES(WheelType, Front, Rear, Full)
// Each listed value is written by its name; unknown names are content errors.
#define RW_ENUM_NAMES(E, ...)                                                   \
  [[maybe_unused]] inline const ::Engine::EnumTable<E>& RwEnumNames(E*) {       \
    using enum E;                                                               \
    static const ::Engine::EnumTable<E> table(#E, #__VA_ARGS__, {__VA_ARGS__}); \
    return table;                                                               \
  }
