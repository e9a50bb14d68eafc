/*
 * Calls StaticType on the three platform components and drops the results, since the calls are
 * made only for their registration.
 */
#include "game/platform/PlatformComponents.h"

#include "game/platform/AnalyticsIntegration.h"
#include "game/platform/PlatformIntegration.h"
#include "game/platform/TestPlatform.h"

namespace Rustwind {

void RegisterPlatformComponents() {
  static_cast<void>(PlatformIntegration::StaticType());
  static_cast<void>(TestPlatform::StaticType());
  static_cast<void>(AnalyticsIntegration::StaticType());
}

}  // namespace Rustwind
