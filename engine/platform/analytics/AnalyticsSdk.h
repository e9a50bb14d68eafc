#pragma once
// Analytics SDK stand-in: design events are appended as one JSON line each,
// {"time": "<UTC ISO-8601>", "event": "<id>"}, to analytics.jsonl in the data
// folder, and written to the engine log.

#include <string>

namespace Engine::Analytics {

class AnalyticsSdk {
 public:
  static AnalyticsSdk& Get();

  void Initialize();
  bool IsInitialized() const { return initialized_; }
  int InitializeCount() const { return initializeCount_; }

  // Records one design event; an event before Initialize is dropped with a warning.
  void AddDesignEvent(const std::string& eventId);

  // Where the events go: analytics.jsonl in the data folder.
  static std::string EventsFile();

  // Back to a process that never touched the SDK (tests).
  void Reset();

 private:
  bool initialized_ = false;
  int initializeCount_ = 0;
};

}  // namespace Engine::Analytics
