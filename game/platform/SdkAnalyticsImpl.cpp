/*
 * Holds no state of its own: both calls go straight to the SDK object that Get() returns.
 */
#include "game/platform/SdkAnalyticsImpl.h"

#include "engine/platform/analytics/AnalyticsSdk.h"

namespace Rustwind {

void SdkAnalyticsImpl::Initialize() { Engine::Analytics::AnalyticsSdk::Get().Initialize(); }

void SdkAnalyticsImpl::SendEvent(const std::string& text) {
  Engine::Analytics::AnalyticsSdk::Get().AddDesignEvent(text);
}

}  // namespace Rustwind
