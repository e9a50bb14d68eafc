/*
 * Subscribes to a shared event on construction and unsubscribes by token on destruction, keeping
 * the events in arrival order for counting.
 */
#pragma once
// Records the analytics events sent while it exists.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "game/platform/AnalyticsIntegration.h"

namespace TestSupport {

struct AnalyticsLog {
  std::vector<std::string> events;
  Engine::EventToken token;
  AnalyticsLog() {
    token =
        Rustwind::AnalyticsIntegration::OnAnalyticsEventSent.Add([this](const std::string& e) { events.push_back(e); });
  }
  ~AnalyticsLog() { Rustwind::AnalyticsIntegration::OnAnalyticsEventSent.Remove(token); }
  // The callback holds this object's address, and a copy would share the token, so copying is
  // forbidden.
  AnalyticsLog(const AnalyticsLog&) = delete;
  AnalyticsLog& operator=(const AnalyticsLog&) = delete;
  int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

}  // namespace TestSupport
