/*
 * Turns a controller just read from content into a form that runs on indexes instead of names. The
 * order of the passes matters: parameters and states are filtered first, because transitions store
 * positions in the filtered lists, and bones are gathered last from the states that remain. Each
 * pass moves its good entries into a new list that replaces the old one, so an index taken earlier
 * would no longer be valid. Faults are reported through the read context under the path of the
 * entry, and loading goes on without that entry or with a default value.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>

#include <fmt/format.h>

namespace Engine {

namespace {

// Builds one step of the content path for error messages: "states" and 2 give ".states[2]".
std::string Indexed(std::string_view name, size_t i) { return fmt::format(".{}[{}]", name, i); }

// A trigger fits only If. A value outside the enum falls through the switch and fits nothing.
bool ModeFits(AnimatorParameterType type, AnimatorConditionMode mode) {
  switch (type) {
    case AnimatorParameterType::Float:
      return mode == AnimatorConditionMode::Greater || mode == AnimatorConditionMode::Less;
    case AnimatorParameterType::Bool: return mode == AnimatorConditionMode::If || mode == AnimatorConditionMode::IfNot;
    case AnimatorParameterType::Trigger: return mode == AnimatorConditionMode::If;
  }
  return false;
}

// Wording for the error raised when ModeFits refuses a condition; the two switches must be kept in
// step.
const char* ModesOf(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float: return "Greater or Less";
    case AnimatorParameterType::Bool: return "If or IfNot";
    case AnimatorParameterType::Trigger: return "If";
  }
  return "";
}

}  // namespace

int32_t AnimatorController::FindParameter(int32_t hash) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].hash == hash) return static_cast<int32_t>(i);
  return -1;
}

int32_t AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

void AnimatorController::Resolve(ContentReadContext& ctx) {
  // Parameters: named, each name (and id) once.
  std::vector<AnimatorParameter> params;
  for (size_t i = 0; i < parameters.size(); ++i) {
    AnimatorParameter& p = parameters[i];
    ContentPathScope scope(ctx, Indexed("parameters", i));
    // Duplicates are judged by hash, not by name, because lookups see only the hash: two names
    // sharing one could not be told apart.
    p.hash = AnimatorParameterHash(p.name);
    if (p.broken) continue;  // reported as it was read
    if (p.name.empty()) {
      ctx.Error("a parameter needs a name; it is left out");
      continue;
    }
    bool taken = false;
    for (const AnimatorParameter& q : params) taken = taken || q.hash == p.hash;
    if (taken) {
      ctx.Error("a second parameter \"" + p.name + "\" (or one with the same id); it is left out");
      continue;
    }
    params.push_back(std::move(p));
  }
  parameters = std::move(params);

  // States: named, each name once; "Any" stands for every state in transitions.
  std::vector<AnimatorState> kept;
  for (size_t i = 0; i < states.size(); ++i) {
    AnimatorState& s = states[i];
    ContentPathScope scope(ctx, Indexed("states", i));
    // A broken state that still has its name is kept, so transitions to and from it still resolve.
    if (s.broken && s.name.empty()) continue;  // reported as it was read
    if (s.name.empty() || s.name == AnimatorTransition::kAny) {
      ctx.Error(s.name.empty() ? "a state needs a name; it is left out"
                               : "\"Any\" names every state and cannot name one; it is left out");
      continue;
    }
    bool taken = false;
    for (const AnimatorState& o : kept) taken = taken || o.name == s.name;
    if (taken) {
      ctx.Error("a second state \"" + s.name + "\"; it is left out");
      continue;
    }
    // The isfinite test is needed for NaN, which would pass the comparison with 0.
    if (!std::isfinite(s.speed) || s.speed < 0.0f) {
      ContentPathScope field(ctx, ".speed");
      ctx.Error("the speed must be 0 or more; 1 is used");
      s.speed = 1.0f;
    }
    kept.push_back(std::move(s));
  }
  states = std::move(kept);

  // Set only after the filtered list is in place, since dropped states shift the positions of
  // those behind them.
  defaultIndex = states.empty() ? -1 : 0;
  if (!defaultState.empty()) {
    const int32_t found = FindState(defaultState);
    if (found >= 0) defaultIndex = found;
    else {
      ContentPathScope scope(ctx, ".defaultState");
      ctx.Error("no state named \"" + defaultState + "\"; the first state is used");
    }
  }

  // Transitions: every name resolves and every condition fits its parameter,
  // else the whole transition is left out (without a condition it would fire
  // when it should not).
  std::vector<AnimatorTransition> links;
  for (size_t i = 0; i < transitions.size(); ++i) {
    AnimatorTransition& t = transitions[i];
    ContentPathScope scope(ctx, Indexed("transitions", i));
    bool broken = t.broken;
    for (const AnimatorCondition& cond : t.conditions) broken = broken || cond.broken;
    if (broken) continue;  // reported as it was read
    // A flag rather than an early exit, so one pass reports every unresolved name and unfit
    // condition of the transition.
    bool ok = true;
    t.fromIndex = t.from == AnimatorTransition::kAny ? -1 : FindState(t.from);
    // FindState also returns -1 on failure, the value that means Any, so a misspelt name has to be
    // caught here or it would match every state.
    if (t.from != AnimatorTransition::kAny && t.fromIndex < 0) {
      ContentPathScope field(ctx, ".from");
      ctx.Error("no state named \"" + t.from + "\" (or \"Any\"); the transition is left out");
      ok = false;
    }
    t.toIndex = FindState(t.to);
    if (t.toIndex < 0) {
      ContentPathScope field(ctx, ".to");
      ctx.Error("no state named \"" + t.to + "\"; the transition is left out");
      ok = false;
    }
    for (size_t c = 0; c < t.conditions.size(); ++c) {
      AnimatorCondition& cond = t.conditions[c];
      ContentPathScope field(ctx, Indexed("conditions", c));
      cond.index = FindParameter(AnimatorParameterHash(cond.parameter));
      if (cond.index < 0) {
        ctx.Error("no parameter named \"" + cond.parameter + "\"; the transition is left out");
        ok = false;
      } else if (const AnimatorParameter& p = parameters[static_cast<size_t>(cond.index)];
                 !ModeFits(p.type, cond.mode)) {
        ctx.Error("a " + *RwEnumNames(static_cast<AnimatorParameterType*>(nullptr)).NameOf(p.type) + " parameter (\"" +
                  p.name + "\") is tested with " + ModesOf(p.type) + "; the transition is left out");
        ok = false;
      }
    }
    if (!std::isfinite(t.duration) || t.duration < 0.0f) {
      ContentPathScope field(ctx, ".duration");
      ctx.Error("the cross-fade must be 0 seconds or more; 0 is used");
      t.duration = 0.0f;
    }
    // Becomes the "any time" value without a report; the transition is kept.
    if (!std::isfinite(t.exitTime)) t.exitTime = -1.0f;
    if (ok) links.push_back(std::move(t));
  }
  transitions = std::move(links);

  // Bones: one list for the whole controller, so cross-fading two states
  // blends the same bones.
  bonePaths.clear();
  boneHasPosition.clear();
  for (AnimatorState& s : states) {
    // Stays parallel to the clip's curves. If one state animates hips and spine and the next spine
    // and arm, they get {0, 1} and {1, 2}, and bonePaths holds three entries.
    s.curveBones.clear();
    if (!s.clip) continue;
    for (const BoneCurve& curve : s.clip->curves) {
      int32_t index = -1;
      for (size_t b = 0; b < bonePaths.size(); ++b)
        if (bonePaths[b] == curve.path) index = static_cast<int32_t>(b);
      if (index < 0) {
        index = static_cast<int32_t>(bonePaths.size());
        bonePaths.push_back(curve.path);
        boneHasPosition.push_back(false);
      }
      // One clip with position keys is enough to set the flag for the bone across all states.
      if (!curve.position.empty()) boneHasPosition[static_cast<size_t>(index)] = true;
      s.curveBones.push_back(index);
    }
  }
}

}  // namespace Engine
