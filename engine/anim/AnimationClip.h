#pragma once
// A keyframe clip for a jointed figure: per bone (named by its path below the
// animator's object) keys of local rotation and, optionally, local position.
// Rotations are slerped and positions lerped between neighbouring keys;
// before the first key and after the last the nearest key holds. No skinning:
// bones are plain transforms with meshes hanging off them.
//
// Content (a JSON file under assets/animations/):
//   {
//     "length": 0.7,                       // seconds, above 0
//     "wrap": "Loop",                      // or "Clamp": hold the end
//     "curves": [
//       {"path": "Figure/Hips",
//        "rotation": [{"time": 0, "value": [5, 0, 0]}, ...],   // Euler degrees or [x, y, z, w]
//        "position": [{"time": 0, "value": [0, 1, 0]}, ...]},  // optional, local metres
//       ...
//     ]
//   }
// Keys go in increasing time within [0, length]. A curve that breaks a rule is
// reported with file and path and left out; the rest of the clip plays.

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

// Field rules for the parts of animation content: a part that fails to read
// stays in its list marked broken (its error already reported), so the checks
// after reading drop or keep it knowingly instead of meeting a blank one.
template <class T>
struct KeepBrokenFieldTraits {
  static constexpr FieldKind kKind = FieldKind::Struct;
  static void Copy(T& dst, const T& src, const RefRemap&) { dst = src; }
  static bool Read(T& dst, const nlohmann::json& v, ContentReadContext& ctx) {
    dst.broken = !ContentValue::ReadFields(StructFields<T>(), &dst, v, ctx);
    return true;
  }
  static nlohmann::json Write(const T& v, ContentWriteContext& ctx) {
    return ContentValue::WriteFields(StructFields<T>(), &v, ctx);
  }
};

enum class AnimationWrap { Loop, Clamp };
RW_ENUM_NAMES(AnimationWrap, Loop, Clamp)

struct RotationKey {
  float time = 0;                 ///< seconds from the clip's start
  Quat value = Math::Identity();  ///< local rotation
  bool broken = false;
  static void Reflect(FieldList<RotationKey>& f) {
    f.Add("time", &RotationKey::time);
    f.Add("value", &RotationKey::value);
  }
};

struct PositionKey {
  float time = 0;    ///< seconds from the clip's start
  Vec3 value{0.0f};  ///< local position (m)
  bool broken = false;
  static void Reflect(FieldList<PositionKey>& f) {
    f.Add("time", &PositionKey::time);
    f.Add("value", &PositionKey::value);
  }
};

struct BoneCurve {
  std::string path;                   ///< bone below the animator's object, "Figure/Hips/Spine"
  std::vector<RotationKey> rotation;  ///< may be empty when the curve only moves the bone
  std::vector<PositionKey> position;  ///< empty: the bone keeps its position
  bool broken = false;
  static void Reflect(FieldList<BoneCurve>& f) {
    f.Add("path", &BoneCurve::path);
    f.Add("rotation", &BoneCurve::rotation);
    f.Add("position", &BoneCurve::position);
  }
};

struct AnimationClip {
  float length = 1.0f;  ///< seconds
  AnimationWrap wrap = AnimationWrap::Loop;
  std::vector<BoneCurve> curves;

  static void Reflect(FieldList<AnimationClip>& f) {
    f.Add("length", &AnimationClip::length);
    f.Add("wrap", &AnimationClip::wrap);
    f.Add("curves", &AnimationClip::curves);
  }

  // Clip time of a playing time: wrapped into [0, length) or held at the ends.
  float LocalTime(float time, bool loop) const;
  float LocalTime(float time) const { return LocalTime(time, wrap == AnimationWrap::Loop); }
  // A curve's value at a clip time (already local, see LocalTime).
  static Quat SampleRotation(const BoneCurve& curve, float t);
  static Vec3 SamplePosition(const BoneCurve& curve, float t);
  // The curve for a path, or null.
  const BoneCurve* FindCurve(std::string_view path) const;

  // Checks the clip after reading; breaking curves are reported and removed.
  void Validate(ContentReadContext& ctx);
};

template <>
struct FieldTraits<RotationKey> : KeepBrokenFieldTraits<RotationKey> {};
template <>
struct FieldTraits<PositionKey> : KeepBrokenFieldTraits<PositionKey> {};
template <>
struct FieldTraits<BoneCurve> : KeepBrokenFieldTraits<BoneCurve> {};

// Clips are read like any reflected struct, then checked.
template <>
struct FieldTraits<AnimationClip> {
  static constexpr FieldKind kKind = FieldKind::Struct;
  static void Copy(AnimationClip& dst, const AnimationClip& src, const RefRemap&) { dst = src; }
  static bool Read(AnimationClip& dst, const nlohmann::json& v, ContentReadContext& ctx) {
    const bool ok = ContentValue::ReadFields(StructFields<AnimationClip>(), &dst, v, ctx);
    dst.Validate(ctx);
    return ok;
  }
  static nlohmann::json Write(const AnimationClip& v, ContentWriteContext& ctx) {
    return ContentValue::WriteFields(StructFields<AnimationClip>(), &v, ctx);
  }
};

}  // namespace Engine
