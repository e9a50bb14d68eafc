// The animator on a small rig built in code: sampling between keys, loop and
// clamp, cross-fades (also cut short), triggers, any-state transitions, a
// state without a clip, missing bones and broken content.

#include "tests/anim/AnimTestSupport.h"
#include "tests/support/Recorder.h"

namespace AnimTests {
namespace {

// Arm angle 0 -> 90 degrees about X over one second; the body rises 2 m.
constexpr const char* kSwing = R"({"length": 1, "curves": [
  {"path": "Body/Arm", "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [90, 0, 0]}]},
  {"path": "Body", "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 2, 0]}]}]})";
// The arm held at one angle.
std::string Hold(int degrees) {
  // A single key gives the same angle at every clip time, so a test using this clip can tell
  // blending apart from sampling.
  return R"({"length": 1, "curves": [{"path": "Body/Arm", "rotation": [{"time": 0, "value": [)" +
         std::to_string(degrees) + R"(, 0, 0]}]}]})";
}

// Members are built from top to bottom, so the scratch folder is already the asset root and the
// log is already capturing when the constructor writes the clips.
struct Rig {
  TestSupport::World w;
  ScratchAssets assets;
  LogCapture log;
  GameObject* root = nullptr;
  Transform* body = nullptr;
  Transform* arm = nullptr;
  Animator* animator = nullptr;

  Rig() {
    assets.Write("animations/swing.json", kSwing);
    assets.Write("animations/zero.json", Hold(0));
    assets.Write("animations/eighty.json", Hold(80));
    // The object names must spell the curve paths, which are relative to the animator's object:
    // "Body/Arm" is found from the root without naming "Rig".
    root = w.Make("Rig");
    body = w.Make("Body", root)->GetTransform();
    arm = w.Make("Arm", body->GetGameObject())->GetTransform();
    // The rest height of 1 m is not zero, so a test can see that a position curve replaces the
    // local position: swing at 0.25 s must give 0.5, not 1.5.
    body->SetLocalPosition(Vec3(0, 1, 0));
    animator = root->AddComponent<Animator>();
  }
  // Writes the controller and plays it.
  void Play(const std::string& controllerJson) {
    // The controller names its clips by path, so a test writes its extra clips before it calls
    // Play.
    assets.Write("animations/test.controller.json", controllerJson);
    animator->SetController(AssetDatabase::Get().LoadAsset<AnimatorController>("animations/test.controller.json"));
    // A failed ASSERT leaves only this function, not the test that called it, and it compiles only
    // in a function returning void.
    ASSERT_NE(animator->Controller(), nullptr);
  }
};

TEST(Animator, SamplesBetweenKeysLoopingOrHoldingTheEnd) {
  struct Case {
    const char* state;  // the controller's one state
    float time;
    float angle;
    float height;
  };
  // Swing turns 90 degrees and rises 2 m per second of clip time. At 1.25 s a loop wraps to 0.25 s
  // (22.5 degrees, 0.5 m), while Clamp stays on the last key. Speed 2 turns 0.375 s into clip time
  // 0.75 s: 67.5 degrees and 1.5 m.
  const Case cases[] = {
      {R"({"name": "S", "clip": "animations/swing.json"})", 0.25f, 22.5f, 0.5f},
      {R"({"name": "S", "clip": "animations/swing.json"})", 1.25f, 22.5f, 0.5f},  // the clip loops
      {R"({"name": "S", "clip": "animations/swing.json", "loop": "Clamp"})", 1.25f, 90.0f, 2.0f},
      {R"({"name": "S", "clip": "animations/swing.json", "speed": 2})", 0.375f, 67.5f, 1.5f},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh rig: Evaluate takes a step, not an absolute time, so c.time equals
    // the state's time only when starting from zero.
    Rig rig;
    rig.Play(std::string(R"({"states": [)") + c.state + "]}");
    rig.animator->Evaluate(c.time);
    EXPECT_NEAR(AngleX(rig.arm), c.angle, 1e-3f) << c.state << " at " << c.time;
    EXPECT_NEAR(rig.body->LocalPosition().y, c.height, 1e-5f) << c.state << " at " << c.time;
    EXPECT_TRUE(ContentErrors(rig.log).empty());
  }
}

TEST(Animator, CrossFadeBlendsThePosesAndACutShortFadeStartsFromWhatIsShown) {
  Rig rig;
  // One Bool drives both directions, so flipping it in the middle of a fade asks for the opposite
  // transition at once.
  rig.Play(R"({"parameters": [{"name": "Go", "type": "Bool"}],
    "states": [{"name": "A", "clip": "animations/zero.json"}, {"name": "B", "clip": "animations/eighty.json"}],
    "transitions": [
      {"from": "A", "to": "B", "duration": 0.5, "conditions": [{"parameter": "Go", "mode": "If"}]},
      {"from": "B", "to": "A", "duration": 0.5, "conditions": [{"parameter": "Go", "mode": "IfNot"}]}]})");
  rig.animator->Evaluate(0.1f);
  EXPECT_EQ(rig.animator->CurrentStateName(), "A");
  rig.animator->SetBool("Go", true);
  // A step of zero takes the transition without advancing the fade. The current state is already
  // the target B, yet the pose is still fully A's.
  rig.animator->Evaluate(0.0f);
  EXPECT_EQ(rig.animator->CurrentStateName(), "B");
  EXPECT_TRUE(rig.animator->IsInTransition());
  EXPECT_NEAR(AngleX(rig.arm), 0.0f, 1e-3f);
  // 0.25 s of a 0.5 s fade is a weight of one half: 0 + (80 - 0) * 0.5 = 40 degrees.
  rig.animator->Evaluate(0.25f);
  EXPECT_NEAR(AngleX(rig.arm), 40.0f, 1e-3f) << "halfway";

  // Back to A before B is reached: from the 40 degrees on screen, not from B's 80.
  rig.animator->SetBool("Go", false);
  rig.animator->Evaluate(0.0f);
  rig.animator->Evaluate(0.25f);
  EXPECT_EQ(rig.animator->CurrentStateName(), "A");
  // Halfway from the frozen 40 degrees to A's 0 is 20. A fade that started from B's full pose
  // would show 40 here.
  EXPECT_NEAR(AngleX(rig.arm), 20.0f, 1e-3f);
  // This completes the 0.5 s of the second fade, so the blend must end exactly on A's pose.
  rig.animator->Evaluate(0.25f);
  EXPECT_FALSE(rig.animator->IsInTransition());
  EXPECT_NEAR(AngleX(rig.arm), 0.0f, 1e-3f);
}

TEST(Animator, TriggerIsUsedUpOnceAndAnyStateReachesFromEveryState) {
  Rig rig;
  // The transition from Any has toSelf set, so a trigger left standing would restart Hit on the
  // following frame. That makes the state time checked below a real test of the trigger being used
  // up.
  rig.Play(R"({"parameters": [{"name": "Hit", "type": "Trigger"}, {"name": "Run", "type": "Bool"}],
    "states": [{"name": "Idle", "clip": "animations/zero.json"}, {"name": "Run", "clip": "animations/eighty.json"},
               {"name": "Hit", "clip": "animations/swing.json", "loop": "Clamp"}],
    "transitions": [
      {"from": "Any", "to": "Hit", "duration": 0, "toSelf": true, "conditions": [{"parameter": "Hit", "mode": "If"}]},
      {"from": "Idle", "to": "Run", "duration": 0, "conditions": [{"parameter": "Run", "mode": "If"}]},
      {"from": "Hit", "to": "Idle", "duration": 0, "exitTime": 1}]})");
  Animator& a = *rig.animator;
  a.SetTrigger("Hit");
  a.SetTrigger("Hit");  // set twice before a frame: still one transition
  a.Evaluate(0.1f);
  EXPECT_EQ(a.CurrentStateName(), "Hit");
  EXPECT_FALSE(a.GetBool("Hit")) << "the transition used the trigger up";
  a.Evaluate(0.3f);
  EXPECT_EQ(a.CurrentStateName(), "Hit");
  // 0.1 + 0.3 = 0.4: the frame that takes the transition also advances the new state by its own
  // step. A restart on the second frame would give 0.3.
  EXPECT_NEAR(a.CurrentStateTime(), 0.4f, 1e-5f) << "not restarted";
  // The state time reaches 0.4 + 0.7 = 1.1, past exitTime 1 of the one-second clip. The zero step
  // that follows gives the exit a frame to be taken in without adding time to Idle.
  a.Evaluate(0.7f);  // played once through: it may leave on the next frame
  a.Evaluate(0.0f);
  EXPECT_EQ(a.CurrentStateName(), "Idle");
  // A long stay in Idle shows that the second SetTrigger was not queued up for later.
  a.Evaluate(1.0f);
  EXPECT_EQ(a.CurrentStateName(), "Idle");

  // From another state, and a trigger taken back before any frame saw it.
  a.SetBool("Run", true);
  a.Evaluate(0.1f);
  EXPECT_EQ(a.CurrentStateName(), "Run");
  a.SetTrigger("Hit");
  a.ResetTrigger("Hit");
  a.Evaluate(0.1f);
  EXPECT_EQ(a.CurrentStateName(), "Run");
  // Hit was first entered from the default state; entering it from Run now shows that Any does not
  // depend on the source state.
  a.SetTrigger("Hit");
  a.Evaluate(0.1f);
  EXPECT_EQ(a.CurrentStateName(), "Hit");
}

TEST(Animator, AStateWithoutAClipLeavesTheBonesToOthers) {
  Rig rig;
  // Died has no clip, and its fade lasts 0.3 s, so there is a stretch in which the outgoing swing
  // clip could still write to the bones.
  rig.Play(R"({"parameters": [{"name": "Died", "type": "Bool"}],
    "states": [{"name": "Alive", "clip": "animations/swing.json"}, {"name": "Died"}],
    "transitions": [{"from": "Any", "to": "Died", "duration": 0.3, "conditions": [{"parameter": "Died", "mode": "If"}]}]})");
  rig.animator->Evaluate(0.5f);
  EXPECT_NEAR(AngleX(rig.arm), 45.0f, 1e-3f);
  rig.animator->SetBool("Died", true);
  // Something else (a ragdoll) moves the bones from now on.
  rig.arm->SetLocalRotation(Math::Euler(10, 0, 0));
  // Neither value matches the swing pose at 0.5 s (45 degrees, height 1), so a write by the
  // animator would show. Both are set before the next Evaluate, so they must survive the fade as
  // well as the state.
  rig.body->SetLocalPosition(Vec3(3, 0, 0));
  // Three steps of 0.1 s span the whole fade. Nothing puts the bones back afterwards, so checking
  // once at the end also catches a write made during it.
  for (int i = 0; i < 3; ++i) rig.animator->Evaluate(0.1f);
  EXPECT_EQ(rig.animator->CurrentStateName(), "Died");
  EXPECT_NEAR(AngleX(rig.arm), 10.0f, 1e-3f);
  EXPECT_EQ(rig.body->LocalPosition(), Vec3(3, 0, 0));
}

TEST(Animator, MissingBonesAreSkippedWithOneWarningAndParametersByIdOrName) {
  Rig rig;
  // The curve for the absent bone comes first, so the arm moves only if binding carries on past
  // it.
  rig.assets.Write("animations/tail.json", R"({"length": 1, "curves": [
    {"path": "Body/Tail", "rotation": [{"time": 0, "value": [30, 0, 0]}]},
    {"path": "Body/Arm", "rotation": [{"time": 0, "value": [30, 0, 0]}]}]})");
  rig.Play(R"({"parameters": [{"name": "Speed", "type": "Float", "defaultFloat": 1.5}],
               "states": [{"name": "S", "clip": "animations/tail.json"}]})");
  // Several frames are needed here: a warning repeated per frame would be counted three times
  // below.
  for (int i = 0; i < 3; ++i) rig.animator->Evaluate(0.1f);
  EXPECT_NEAR(AngleX(rig.arm), 30.0f, 1e-3f);
  EXPECT_EQ(rig.animator->BoundBoneCount(), 1);
  int warnings = 0;
  for (auto& l : rig.log.Lines())
    if (l.level == LogLevel::Warning && l.text.find("Body/Tail") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);

  // The constexpr requires the hash to be computable at compile time. The value is then written by
  // id and read by name, which shows that both reach the same parameter.
  constexpr int32_t kSpeed = Animator::StringToHash("Speed");
  EXPECT_EQ(rig.animator->GetFloat(kSpeed), 1.5f);
  rig.animator->SetFloat(kSpeed, 3.0f);
  EXPECT_EQ(rig.animator->GetFloat("Speed"), 3.0f);
  rig.animator->SetBool("No Such", true);  // ignored, one warning
  rig.animator->SetBool("No Such", true);
  // The expected message identifies the parameter by its hash, even though the caller passed a
  // name.
  EXPECT_EQ(rig.log.Count(LogLevel::Warning, "[Animator] Rig: the controller has no parameter with id " +
                                                 std::to_string(Animator::StringToHash("No Such")) + "; it is ignored"),
            1);
}

TEST(AnimationContent, BrokenFilesAreReportedWithFileAndPathAndNeverCrash) {
  struct Case {
    std::string clip;        // animations/bad.json
    std::string controller;  // animations/test.controller.json (plays bad.json unless it says otherwise)
    std::string error;       // the one content error expected
  };
  const std::string plays = R"({"states": [{"name": "S", "clip": "animations/bad.json"}]})";
  const std::string f = "[Content] assets/animations/bad.json: ";
  const std::string c = "[Content] assets/animations/test.controller.json: ";
  // The first seven cases break the clip and keep a valid controller; the rest use a valid clip,
  // or a missing one, so that the first error comes from the controller or the file it names.
  const Case cases[] = {
      {R"({"length": 1, "curves": [{"path": "Body/Arm", "rotation": [{"time": 0.5}, {"time": 0.2}]}]})", plays,
       f + ".curves[0].rotation[1].time: key times must increase; the curve is left out"},
      {R"({"length": 1, "curves": [{"path": "Body/Arm", "position": [{"time": 2, "value": [0, 0, 0]}]}]})", plays,
       f + ".curves[0].position[0].time: key time 2 is outside the clip (0 to 1); the curve is left out"},
      {R"({"length": 0, "curves": []})", plays,
       f + ".length: the length must be a number of seconds above 0; 1 is used"},
      {R"({"wrap": "PingPong"})", plays, f + ".wrap: unknown AnimationWrap name \"PingPong\""},
      {R"({"curves": [{"rotation": [{"time": 0}]}]})", plays,
       f + ".curves[0]: a curve needs the path of its bone; the curve is left out"},
      {R"({"length": 1, "curves": [{"path": "Body/Arm", "rotation": [{"time": 0, "value": "up"}]}]})", plays,
       f + ".curves[0].rotation[0].value: expected Euler angles [x, y, z] or a quaternion [x, y, z, w], got \"up\""},
      {"{\"length\": 1,,}", plays, f + "bad JSON: "},
      {Hold(5), R"({"states": [{"name": "S", "clip": "animations/missing.json"}]})",
       "[Content] assets/animations/missing.json: file not found"},
      {Hold(5), R"({"states": [{"name": "S", "clip": "animations/bad.json"}],
          "transitions": [{"from": "S", "to": "Runn"}]})",
       c + ".transitions[0].to: no state named \"Runn\"; the transition is left out"},
      {Hold(5),
       R"({"parameters": [{"name": "Hit", "type": "Trigger"}], "states": [{"name": "S", "clip": "animations/bad.json"}],
          "transitions": [{"from": "Any", "to": "S", "conditions": [{"parameter": "Hit", "mode": "IfNot"}]}]})",
       c + ".transitions[0].conditions[0]: a Trigger parameter (\"Hit\") is tested with If; the transition is left "
           "out"},
      {Hold(5), R"({"states": [{"name": "S", "clip": "animations/bad.json"}],
          "transitions": [{"from": "Any", "to": "S", "conditions": [{"parameter": "Nope"}]}]})",
       c + ".transitions[0].conditions[0]: no parameter named \"Nope\"; the transition is left out"},
      {Hold(5), R"({"states": [{"name": "S", "clip": "animations/bad.json"}, {"name": "S"}], "defaultState": "T"})",
       c + ".states[1]: a second state \"S\"; it is left out"},
  };
  for (const Case& k : cases) {
    Rig rig;
    rig.assets.Write("animations/bad.json", k.clip);
    // Play asserts that a controller was loaded, so a bad transition or state may cost only that
    // part, not the whole asset.
    rig.Play(k.controller);
    // Loading alone would not be enough: the frames make the animator sample whatever was kept of
    // the broken clip.
    for (int i = 0; i < 3; ++i) rig.animator->Evaluate(0.1f);
    const std::vector<std::string> errors = ContentErrors(rig.log);
    // This must stop the test, because front() on an empty vector is undefined behaviour.
    ASSERT_FALSE(errors.empty()) << k.error;
    // Only the beginning is compared, so an expected text such as "bad JSON: " can leave out the
    // parser's own details.
    EXPECT_EQ(errors.front().substr(0, k.error.size()), k.error);
    // Two are allowed because one file may hold two separate faults: the last case has a duplicate
    // state and also a defaultState that names no state.
    EXPECT_LE(errors.size(), 2u) << "no follow-up errors from a part already reported";
    EXPECT_EQ(rig.animator->CurrentStateName(), "S") << "the state plays on, with what could be read";
    // A zero clip length or unordered keys could lead to a division by zero in sampling, and a NaN
    // rotation would raise no error by itself.
    EXPECT_FALSE(std::isnan(AngleX(rig.arm)));
  }
}

}  // namespace
}  // namespace AnimTests
