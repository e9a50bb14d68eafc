#pragma once
// The state machine an animator runs: parameters (float, bool, trigger),
// states each playing a clip or none, and transitions between them with
// conditions on the parameters and a cross-fade. Transitions from "Any" are
// tried before those of the current state, in file order; the first whose
// conditions all hold (and whose exit time has come) is taken. A trigger is
// used up by the transition it lets through.
//
// Content (a JSON file under assets/animations/):
//   {
//     "parameters": [{"name": "Is Running", "type": "Bool"},        // Float, Bool or Trigger
//                    {"name": "Speed", "type": "Float", "defaultFloat": 1}],
//     "defaultState": "Idle",                                       // else the first state
//     "states": [{"name": "Idle", "clip": "animations/idle.json",  // no clip: the state writes nothing
//                 "speed": 1, "loop": "Clip"}],                      // Clip (as the clip says), Loop or Clamp
//     "transitions": [{"from": "Idle", "to": "Run",                 // "from": "Any" for any state
//                      "duration": 0.2,                             // cross-fade seconds (0: a cut)
//                      "exitTime": -1,                              // >= 0: not before this much of the state has
//                      played (1 = once through) "toSelf": false,                             // an Any transition may
//                      restart its own state "conditions": [{"parameter": "Is Running", "mode": "If"}]}]  // If, IfNot,
//                      Greater, Less (+ "threshold")
//   }
// Names that do not resolve, a condition that does not fit its parameter's
// type and repeated names are reported with file and path; the faulty
// transition or condition is left out, the rest plays.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

enum class AnimatorParameterType { Float, Bool, Trigger };
RW_ENUM_NAMES(AnimatorParameterType, Float, Bool, Trigger)

enum class AnimatorConditionMode { If, IfNot, Greater, Less };
RW_ENUM_NAMES(AnimatorConditionMode, If, IfNot, Greater, Less)

enum class AnimatorStateLoop { Clip, Loop, Clamp };
RW_ENUM_NAMES(AnimatorStateLoop, Clip, Loop, Clamp)

// Parameter id of a name, the same in every process and build.
constexpr int32_t AnimatorParameterHash(std::string_view name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (char c : name) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int32_t>(h);
}

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultFloat = 0;
  bool defaultBool = false;
  int32_t hash = 0;  ///< filled when read
  bool broken = false;
  static void Reflect(FieldList<AnimatorParameter>& f) {
    f.Add("name", &AnimatorParameter::name);
    f.Add("type", &AnimatorParameter::type);
    f.Add("defaultFloat", &AnimatorParameter::defaultFloat);
    f.Add("defaultBool", &AnimatorParameter::defaultBool);
  }
};

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;  ///< for Greater and Less
  int32_t index = -1;   ///< the parameter's index, filled when read
  bool broken = false;
  static void Reflect(FieldList<AnimatorCondition>& f) {
    f.Add("parameter", &AnimatorCondition::parameter);
    f.Add("mode", &AnimatorCondition::mode);
    f.Add("threshold", &AnimatorCondition::threshold);
  }
};

struct AnimatorTransition {
  static constexpr const char* kAny = "Any";
  std::string from;
  std::string to;
  float duration = 0.25f;  ///< cross-fade (s)
  float exitTime = -1.0f;  ///< normalised time of the state before it may leave; below 0: any time
  bool toSelf = false;     ///< only for Any transitions: may restart the state it comes from
  std::vector<AnimatorCondition> conditions;
  int32_t fromIndex = -1;  ///< -1 for Any; filled when read
  int32_t toIndex = -1;
  bool broken = false;
  static void Reflect(FieldList<AnimatorTransition>& f) {
    f.Add("from", &AnimatorTransition::from);
    f.Add("to", &AnimatorTransition::to);
    f.Add("duration", &AnimatorTransition::duration);
    f.Add("exitTime", &AnimatorTransition::exitTime);
    f.Add("toSelf", &AnimatorTransition::toSelf);
    f.Add("conditions", &AnimatorTransition::conditions);
  }
};

struct AnimatorState {
  std::string name;
  const AnimationClip* clip = nullptr;  ///< none: the state leaves the bones alone
  float speed = 1.0f;
  AnimatorStateLoop loop = AnimatorStateLoop::Clip;
  std::vector<int32_t> curveBones;  ///< per curve of the clip, its index in the controller's bones
  bool broken = false;
  static void Reflect(FieldList<AnimatorState>& f) {
    f.Add("name", &AnimatorState::name);
    f.Add("clip", &AnimatorState::clip);
    f.Add("speed", &AnimatorState::speed);
    f.Add("loop", &AnimatorState::loop);
  }
  bool Loops() const {
    return loop == AnimatorStateLoop::Loop ||
           (loop == AnimatorStateLoop::Clip && clip && clip->wrap == AnimationWrap::Loop);
  }
};

struct AnimatorController {
  std::vector<AnimatorParameter> parameters;
  std::string defaultState;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;

  // Filled when read: every bone path any state's clip animates, whether any
  // clip moves it, and the default state's index (-1 without states).
  std::vector<std::string> bonePaths;
  std::vector<bool> boneHasPosition;
  int32_t defaultIndex = -1;

  static void Reflect(FieldList<AnimatorController>& f) {
    f.Add("parameters", &AnimatorController::parameters);
    f.Add("defaultState", &AnimatorController::defaultState);
    f.Add("states", &AnimatorController::states);
    f.Add("transitions", &AnimatorController::transitions);
  }

  int32_t FindParameter(int32_t hash) const;
  int32_t FindState(std::string_view name) const;

  // Resolves names to indexes and gathers the bones; reports and drops what does not resolve.
  void Resolve(ContentReadContext& ctx);
};

template <>
struct FieldTraits<AnimatorParameter> : KeepBrokenFieldTraits<AnimatorParameter> {};
template <>
struct FieldTraits<AnimatorCondition> : KeepBrokenFieldTraits<AnimatorCondition> {};
template <>
struct FieldTraits<AnimatorTransition> : KeepBrokenFieldTraits<AnimatorTransition> {};
// A state whose clip fails to load stays, without a clip.
template <>
struct FieldTraits<AnimatorState> : KeepBrokenFieldTraits<AnimatorState> {};

template <>
struct FieldTraits<AnimatorController> {
  static constexpr FieldKind kKind = FieldKind::Struct;
  static void Copy(AnimatorController& dst, const AnimatorController& src, const RefRemap&) { dst = src; }
  static bool Read(AnimatorController& dst, const nlohmann::json& v, ContentReadContext& ctx) {
    const bool ok = ContentValue::ReadFields(StructFields<AnimatorController>(), &dst, v, ctx);
    dst.Resolve(ctx);
    return ok;
  }
  static nlohmann::json Write(const AnimatorController& v, ContentWriteContext& ctx) {
    return ContentValue::WriteFields(StructFields<AnimatorController>(), &v, ctx);
  }
};

}  // namespace Engine
