#pragma once
// Plays an animator controller on the bones below its object: keeps the
// parameters, runs the state machine, cross-fades between states by blending
// bone poses and writes the bones' local rotations (and positions where a
// clip moves them). A state without a clip writes nothing, so something else
// (a ragdoll) may own the bones then.
//
// Bones are looked up once by path below this object and held weakly; a
// missing one is skipped (one warning). Each frame costs a sample per curve
// and one write per bone, with no allocation.
//
// Content: {"type": "Animator", "_controller": "animations/enemy.controller.json", "speed": 1}

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace Engine {

class Animator : public Component {
  RW_COMPONENT(Animator)
 public:
  // After the frame's game logic has set the parameters, before anything
  // else late in the frame reads the bones.
  static constexpr int kExecutionOrder = -1000;

  static void Reflect(FieldList<Animator>& f) {
    f.Add("_controller", &Animator::_controller);
    f.Add("speed", &Animator::speed);
  }

  // The id of a parameter name (callers compute it once and keep it).
  static constexpr int32_t StringToHash(std::string_view name) { return AnimatorParameterHash(name); }

  float speed = 1.0f;  ///< playback rate of every state

  const AnimatorController* Controller() const { return _controller; }
  // Starts the controller over: default state, default parameter values, bones looked up again.
  void SetController(const AnimatorController* controller);

  // Parameters by id or by name; an unknown one is ignored (one warning).
  void SetBool(int32_t id, bool value);
  void SetFloat(int32_t id, float value);
  void SetTrigger(int32_t id);
  void ResetTrigger(int32_t id);
  bool GetBool(int32_t id) const;  ///< also whether a trigger is set
  float GetFloat(int32_t id) const;
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }

  // The state playing (or faded into); -1 and "" without a controller.
  int32_t CurrentStateIndex() const;
  const std::string& CurrentStateName() const;
  float CurrentStateTime() const { return _time; }  ///< seconds in the state, speed applied
  float NormalizedTime() const;                     ///< 1 = the state's clip played once
  bool IsInTransition() const { return _fading; }
  // Number of bones found below the object (after the first evaluation).
  int BoundBoneCount() const;

  // Runs transitions, advances by dt scaled seconds and writes the pose:
  // what each frame's late update does.
  void Evaluate(float dt);

 protected:
  void LateUpdate() override;

 private:
  struct Bone {
    Ref<Transform> transform;
    Quat bindRotation = Math::Identity();
    Vec3 bindPosition{0.0f};
    bool writesPosition = false;
  };

  void EnsureStarted();
  bool Started() const { return _startedFor == _controller && _controller; }
  void Bind();
  int32_t ParameterIndex(int32_t id) const;
  void CheckTransitions();
  bool ConditionsHold(const AnimatorTransition& t) const;
  void StartTransition(const AnimatorTransition& t);
  void SampleState(const AnimatorState& state, float time, std::vector<Quat>& rot, std::vector<Vec3>& pos) const;
  void TakeSnapshot();

  const AnimatorController* _controller = nullptr;

  // Run-time state, started on first use for the controller set.
  const AnimatorController* _startedFor = nullptr;
  std::vector<float> _values;  ///< per parameter; bools and triggers as 0 or 1
  int32_t _state = -1;
  float _time = 0;
  bool _fading = false;
  bool _bound = false;
  mutable bool _warnedParameter = false;
  int32_t _from = -1;  ///< live source of the fade, -1 when fading from the snapshot
  float _fromTime = 0;
  float _fade = 0;
  float _fadeDuration = 0;
  std::vector<Bone> _bones;
  std::vector<Quat> _rot, _fromRot;  ///< per bone: the pose being built, the fade's source
  std::vector<Vec3> _pos, _fromPos;
};

}  // namespace Engine
