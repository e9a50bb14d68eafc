#pragma once
// Forwards events to the analytics SDK as design events named by the event text.

#include "game/platform/IAnalytics.h"

namespace Rustwind {

class SdkAnalyticsImpl final : public IAnalytics {
 public:
  void Initialize() override;
  void SendEvent(const std::string& text) override;
};

}  // namespace Rustwind
