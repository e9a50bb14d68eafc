/*
 * Plays a controller's states on the transforms below this object. A frame runs through Evaluate:
 * it starts the controller and binds the bones if that is still to be done, takes at most one
 * transition, advances the clocks, samples the current state and, during a fade, the pose being
 * left, then writes the blend to the bones. Parameters set from outside wait in _values until the
 * next Evaluate tests them. The pose arrays are sized by Bind and indexed like the controller's
 * bonePaths, so binding has to come before sampling or a snapshot.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/content/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

void Animator::SetController(const AnimatorController* controller) {
  _controller = controller;
  // Forgetting what was started makes EnsureStarted begin again from the default state even when
  // the same controller is handed over.
  _startedFor = nullptr;
  EnsureStarted();
}

// Does its work when the controller differs from the one last started, so setters and Evaluate can
// call it freely. Values are all held as floats: a bool is 1 or 0, and a trigger starts at 0.
void Animator::EnsureStarted() {
  if (_startedFor == _controller) return;
  _startedFor = _controller;
  _values.clear();
  _state = -1;
  _time = 0;
  _fading = false;
  _bound = false;
  _bones.clear();
  if (!_controller) return;
  _values.reserve(_controller->parameters.size());
  for (const AnimatorParameter& p : _controller->parameters)
    _values.push_back(p.type == AnimatorParameterType::Float  ? p.defaultFloat
                      : p.type == AnimatorParameterType::Bool ? (p.defaultBool ? 1.0f : 0.0f)
                                                              : 0.0f);
  _state = _controller->defaultIndex;
}

// Finds the bones and records the local pose they have at this moment as the bind pose, which
// stands in wherever a clip has no curve. A bone that is not found keeps its slot with a null
// transform, so indices still match bonePaths.
void Animator::Bind() {
  _bound = true;
  const size_t n = _controller->bonePaths.size();
  _bones.assign(n, Bone{});
  _rot.assign(n, Math::Identity());
  _fromRot.assign(n, Math::Identity());
  _pos.assign(n, Vec3(0.0f));
  _fromPos.assign(n, Vec3(0.0f));
  std::string missing;
  int missingCount = 0;
  for (size_t i = 0; i < n; ++i) {
    const std::string& path = _controller->bonePaths[i];
    Bone& bone = _bones[i];
    Transform* t = GetTransform()->Find(path);
    if (!t) {
      missing += (missingCount++ ? ", " : "") + path;
      continue;
    }
    bone.transform = t;
    bone.bindRotation = t->LocalRotation();
    bone.bindPosition = t->LocalPosition();
    bone.writesPosition = _controller->boneHasPosition[i];
  }
  if (missingCount > 0) {
    std::string file = AssetDatabase::Get().AssetPathOf(static_cast<const void*>(_controller));
    Log::Warning("[Animator] {}: {} bone{} of {} not found below it, left alone: {}", GetGameObject()->Name(),
                 missingCount, missingCount == 1 ? "" : "s", file.empty() ? "its controller" : "assets/" + file,
                 missing);
  }
}

int Animator::BoundBoneCount() const {
  int n = 0;
  for (const Bone& b : _bones) n += b.transform ? 1 : 0;
  return n;
}

int32_t Animator::ParameterIndex(int32_t id) const {
  const int32_t index = _controller ? _controller->FindParameter(id) : -1;
  // One warning per animator, whatever the id, so a setter called in each frame does not flood the
  // log.
  if (index < 0 && _controller && !_warnedParameter) {
    _warnedParameter = true;
    Log::Warning("[Animator] {}: the controller has no parameter with id {}; it is ignored", GetGameObject()->Name(),
                 id);
  }
  return index;
}

void Animator::SetBool(int32_t id, bool value) {
  EnsureStarted();
  if (const int32_t i = ParameterIndex(id); i >= 0) _values[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}

void Animator::SetFloat(int32_t id, float value) {
  EnsureStarted();
  if (const int32_t i = ParameterIndex(id); i >= 0) _values[static_cast<size_t>(i)] = value;
}

void Animator::SetTrigger(int32_t id) { SetBool(id, true); }
void Animator::ResetTrigger(int32_t id) { SetBool(id, false); }

// Being const, it cannot start the controller; until that has happened it answers from the
// declared defaults.
float Animator::GetFloat(int32_t id) const {
  const int32_t i = ParameterIndex(id);
  if (i < 0) return 0.0f;
  if (Started()) return _values[static_cast<size_t>(i)];
  const AnimatorParameter& p = _controller->parameters[static_cast<size_t>(i)];
  return p.type == AnimatorParameterType::Float ? p.defaultFloat : (p.defaultBool ? 1.0f : 0.0f);
}

bool Animator::GetBool(int32_t id) const { return GetFloat(id) != 0.0f; }

int32_t Animator::CurrentStateIndex() const {
  if (Started()) return _state;
  return _controller ? _controller->defaultIndex : -1;
}

const std::string& Animator::CurrentStateName() const {
  static const std::string none;
  const int32_t i = CurrentStateIndex();
  return i >= 0 ? _controller->states[static_cast<size_t>(i)].name : none;
}

float Animator::NormalizedTime() const {
  const int32_t i = CurrentStateIndex();
  if (i < 0 || !Started()) return 0.0f;
  const AnimationClip* clip = _controller->states[static_cast<size_t>(i)].clip;
  // Not wrapped: a looping 0.7 s clip at 1.4 s gives 2, so an exit time above 1 waits for further
  // loops. A state without a clip is measured in seconds.
  return _time / (clip ? clip->length : 1.0f);
}

void Animator::LateUpdate() { Evaluate(Time::DeltaTime()); }

void Animator::Evaluate(float dt) {
  EnsureStarted();
  if (!_controller || _state < 0) return;
  if (!_bound) Bind();
  dt *= speed;
  // A negative or NaN step, from the time or from speed, freezes playback instead of spoiling the
  // clocks.
  if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;

  // Tested before the clocks move, so exit times are compared with the time the last evaluation
  // reached.
  CheckTransitions();
  const AnimatorState& state = _controller->states[static_cast<size_t>(_state)];
  _time += dt * state.speed;
  if (_fading) {
    // With _from at -1 the old pose is a snapshot and has no clock to advance.
    if (_from >= 0) _fromTime += dt * _controller->states[static_cast<size_t>(_from)].speed;
    _fade += dt;
    if (_fade >= _fadeDuration) _fading = false;
  }
  // The clocks above have still moved, so exit times work in a state without a clip.
  if (!state.clip) return;  // the bones belong to someone else now

  SampleState(state, _time, _rot, _pos);
  if (_fading) {
    if (_from >= 0) SampleState(_controller->states[static_cast<size_t>(_from)], _fromTime, _fromRot, _fromPos);
    // Below 1, because a finished fade was ended above, and never a division by zero, because
    // StartTransition fades only for durations above 0. At 0.05 s of a 0.2 s fade, w is 0.25: a
    // quarter new pose.
    const float w = _fade / _fadeDuration;
    for (size_t i = 0; i < _bones.size(); ++i) {
      _rot[i] = glm::slerp(_fromRot[i], _rot[i], w);
      _pos[i] = glm::mix(_fromPos[i], _pos[i], w);
    }
  }
  for (size_t i = 0; i < _bones.size(); ++i) {
    Transform* t = _bones[i].transform.Get();
    if (!t) continue;
    t->SetLocalRotation(_rot[i]);
    if (_bones[i].writesPosition) t->SetLocalPosition(_pos[i]);
  }
}

void Animator::SampleState(const AnimatorState& state, float time, std::vector<Quat>& rot,
                           std::vector<Vec3>& pos) const {
  for (size_t i = 0; i < _bones.size(); ++i) {
    // Starting from the bind pose returns a bone this clip does not animate to its rest, instead
    // of leaving it where the previous state put it.
    rot[i] = _bones[i].bindRotation;
    pos[i] = _bones[i].bindPosition;
  }
  if (!state.clip) return;
  const float t = state.clip->LocalTime(time, state.Loops());
  const std::vector<BoneCurve>& curves = state.clip->curves;
  for (size_t c = 0; c < curves.size() && c < state.curveBones.size(); ++c) {
    const size_t b = static_cast<size_t>(state.curveBones[c]);
    if (!curves[c].rotation.empty()) rot[b] = AnimationClip::SampleRotation(curves[c], t);
    if (!curves[c].position.empty()) pos[b] = AnimationClip::SamplePosition(curves[c], t);
  }
}

// Fills the "from" pose with what the bones show now; SampleState does not overwrite it while
// _from is -1.
void Animator::TakeSnapshot() {
  for (size_t i = 0; i < _bones.size(); ++i) {
    const Transform* t = _bones[i].transform.Get();
    _fromRot[i] = t ? t->LocalRotation() : _bones[i].bindRotation;
    _fromPos[i] = t ? t->LocalPosition() : _bones[i].bindPosition;
  }
}

// All conditions must hold, so a transition without conditions passes. Greater and Less are
// strict: a value equal to the threshold fails both.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const float v = _values[static_cast<size_t>(c.index)];
    switch (c.mode) {
      case AnimatorConditionMode::If:
        if (v == 0.0f) return false;
        break;
      case AnimatorConditionMode::IfNot:
        if (v != 0.0f) return false;
        break;
      case AnimatorConditionMode::Greater:
        if (!(v > c.threshold)) return false;
        break;
      case AnimatorConditionMode::Less:
        if (!(v < c.threshold)) return false;
        break;
    }
  }
  return true;
}

void Animator::CheckTransitions() {
  // Any-state transitions first, then the current state's, each in file order.
  for (int pass = 0; pass < 2; ++pass)
    for (const AnimatorTransition& t : _controller->transitions) {
      if (pass == 0 ? t.fromIndex != -1 : t.fromIndex != _state) continue;
      // An any-state transition whose conditions stay true would otherwise restart its own target
      // in each frame.
      if (t.fromIndex == -1 && t.toIndex == _state && !t.toSelf) continue;
      // A negative exit time means there is none to wait for.
      if (t.exitTime >= 0.0f && NormalizedTime() < t.exitTime) continue;
      if (!ConditionsHold(t)) continue;
      // Triggers are used up by the transition taken; one that was set but led nowhere stays set
      // for a later frame.
      for (const AnimatorCondition& c : t.conditions)
        if (_controller->parameters[static_cast<size_t>(c.index)].type == AnimatorParameterType::Trigger)
          _values[static_cast<size_t>(c.index)] = 0.0f;
      StartTransition(t);
      return;
    }
}

void Animator::StartTransition(const AnimatorTransition& t) {
  const AnimatorState& current = _controller->states[static_cast<size_t>(_state)];
  const AnimatorState& next = _controller->states[static_cast<size_t>(t.toIndex)];
  // Into a state without a clip there is nothing to blend toward: a cut.
  if (t.duration > 0.0f && next.clip) {
    if (_fading || !current.clip) {
      // From what the bones show now: a fade cut short, or a pose someone else left.
      TakeSnapshot();
      _from = -1;
    } else {
      // The old state keeps playing under the fade from where it was. Copied before _state and
      // _time change below, which also lets a state fade into itself.
      _from = _state;
      _fromTime = _time;
    }
    _fade = 0;
    _fadeDuration = t.duration;
    _fading = true;
  } else {
    _fading = false;
  }
  _state = t.toIndex;
  _time = 0;
}

}  // namespace Engine
