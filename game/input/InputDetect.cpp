/*
 * Switches the touch and desktop input objects on or off to suit the platform: UpdateState runs at
 * Start and again on each of three platform events, whose tokens are kept so that OnDestroy can
 * unsubscribe.
 */
#include "game/input/InputDetect.h"

#include "game/platform/PlatformIntegration.h"

namespace Rustwind {

void InputDetect::Awake() {
  IPlatformLayer* platform = PlatformIntegration::Current();
  if (!platform) return;
  _initToken = platform->OnInitializeEvent.Add([this] { UpdateState(); });
  _firstToken = platform->OnFirstData.Add([this] { UpdateState(); });
  _loadToken = platform->OnLoadData.Add([this](const YG::SavesYG&) { UpdateState(); });
}

void InputDetect::OnDestroy() {
  // The platform layer outlives the scene.
  IPlatformLayer* platform = PlatformIntegration::Current();
  if (!platform) return;
  platform->OnInitializeEvent.Remove(_initToken);
  platform->OnFirstData.Remove(_firstToken);
  platform->OnLoadData.Remove(_loadToken);
}

void InputDetect::UpdateState() {
  IPlatformLayer* platform = PlatformIntegration::Current();
  // No platform layer counts as not desktop, so the mobile objects are switched on.
  const bool desktop = platform && platform->IsDesktop();
  if (MobileInput) MobileInput->SetActive(!desktop);
  if (MobileUI) MobileUI->SetActive(!desktop);
  if (DesktopInput) DesktopInput->SetActive(desktop);
}

}  // namespace Rustwind
