#pragma once
// The one entry point for gameplay analytics: AnalyticsIntegration::Instance()->SendEvent(name).
// The first start on a device is reported once ("first game launch"), remembered
// in the stored setting "FIRST_SESSION".

#include <memory>
#include <string>

#include "game/core/SceneSingleton.h"
#include "game/platform/IAnalytics.h"

namespace Rustwind {

class AnalyticsIntegration : public SceneSingleton<AnalyticsIntegration> {
  RW_COMPONENT(AnalyticsIntegration)
 public:
  static constexpr const char* kFirstSessionKey = "FIRST_SESSION";
  static constexpr const char* kFirstLaunchEvent = "first game launch";

  // Raised after each event sent through SendEvent (not for the first-launch report).
  static inline Engine::Event<const std::string&> OnAnalyticsEventSent;

  void SendEvent(const std::string& eventName);

 protected:
  void Awake() override;

 private:
  // Sets the back end up once and reports the first start.
  void Validate();

  std::unique_ptr<IAnalytics> _currentAnalytics;
  bool _initialized = false;
};

}  // namespace Rustwind
