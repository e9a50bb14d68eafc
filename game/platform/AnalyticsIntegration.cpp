/*
 * Sends analytics events through one scene singleton that sets up its back end on first need.
 * Awake and SendEvent both pass through Validate, so whichever runs first does the setup.
 */
#include "game/platform/AnalyticsIntegration.h"

#include "game/platform/SdkAnalyticsImpl.h"

namespace Rustwind {

void AnalyticsIntegration::Awake() {
  if (AnalyticsIntegration* other = Instance(); other && other != this) {
    Engine::Destroy(GetGameObject());
    return;
  }
  Validate();
}

void AnalyticsIntegration::Validate() {
  if (_initialized && _currentAnalytics) return;
  _currentAnalytics = std::make_unique<SdkAnalyticsImpl>();
  _currentAnalytics->Initialize();
  _initialized = true;

  if (Engine::Settings::GetInt(kFirstSessionKey, 0) != 0) return;
  // Marked before the event goes out, so a start cut short between the two is not reported twice.
  Engine::Settings::SetInt(kFirstSessionKey, 1);  // written through to disk at once
  _currentAnalytics->SendEvent(kFirstLaunchEvent);
}

void AnalyticsIntegration::SendEvent(const std::string& eventName) {
  Validate();
  _currentAnalytics->SendEvent(eventName);
  if (!OnAnalyticsEventSent.Empty()) OnAnalyticsEventSent.Invoke(eventName);
}

}  // namespace Rustwind
