#pragma once
// Developer switches that poke the current platform layer while the game runs;
// each set flag is handled once and cleared.

#include <string>

#include "engine/core/Engine.h"

namespace Rustwind {

class TestPlatform : public Engine::Component {
  RW_COMPONENT(TestPlatform)
 public:
  bool InvokeReward = false;
  std::string RewardID;
  bool InvokePause = false;
  bool InvokePlay = false;
  bool InvokeSwitchLang = false;

  static void Reflect(Engine::FieldList<TestPlatform>& f) {
    f.Add("InvokeReward", &TestPlatform::InvokeReward);
    f.Add("RewardID", &TestPlatform::RewardID);
    f.Add("InvokePause", &TestPlatform::InvokePause);
    f.Add("InvokePlay", &TestPlatform::InvokePlay);
    f.Add("InvokeSwitchLang", &TestPlatform::InvokeSwitchLang);
  }

 protected:
  void Update() override;
};

}  // namespace Rustwind
