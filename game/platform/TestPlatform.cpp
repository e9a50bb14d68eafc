/*
 * Polls the flags once a frame and turns each set one into a call on the current layer, doing
 * nothing without one.
 */
#include "game/platform/TestPlatform.h"

#include "game/platform/PlatformIntegration.h"

namespace Rustwind {

void TestPlatform::Update() {
  IPlatformLayer* layer = PlatformIntegration::Current();
  if (!layer) return;
  if (InvokeReward) {
    InvokeReward = false;
    layer->RewardShow(RewardID);
  }
  if (InvokePause) {
    InvokePause = false;
    layer->GameplayStop();
  }
  if (InvokePlay) {
    InvokePlay = false;
    layer->GameplayStart();
  }
  if (InvokeSwitchLang) {
    InvokeSwitchLang = false;
    // A language other than English switches to English first.
    layer->SetLanguage(layer->GetLanguage() == Language::English ? Language::Russian : Language::English);
  }
}

}  // namespace Rustwind
