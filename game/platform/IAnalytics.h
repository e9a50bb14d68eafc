#pragma once
// The analytics back end behind AnalyticsIntegration.

#include <string>

namespace Rustwind {

class IAnalytics {
 public:
  virtual ~IAnalytics() = default;
  virtual void Initialize() = 0;
  virtual void SendEvent(const std::string& text) = 0;
};

}  // namespace Rustwind
