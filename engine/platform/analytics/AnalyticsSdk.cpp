/*
 * Appends design events as JSON lines to a file and mirrors them to the log, through one
 * process-wide object. Initialize has to run first, since AddDesignEvent drops events until then.
 * The file is opened anew for each event, so no handle stays open between calls.
 */
#include "engine/platform/analytics/AnalyticsSdk.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Storage.h"

namespace Engine::Analytics {

namespace {
std::string UtcTimestamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  // The remainder is the part below one second: 1700000000123 % 1000 gives 123, printed as .123.
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}
}  // namespace

AnalyticsSdk& AnalyticsSdk::Get() {
  static AnalyticsSdk sdk;
  return sdk;
}

void AnalyticsSdk::Initialize() {
  // Counts repeated calls too, although they change nothing else.
  ++initializeCount_;
  if (initialized_) return;
  initialized_ = true;
  Log::Info("[Analytics] initialised, events go to {}", EventsFile());
}

std::string AnalyticsSdk::EventsFile() { return Paths::InData("analytics.jsonl"); }

void AnalyticsSdk::AddDesignEvent(const std::string& eventId) {
  if (!initialized_) {
    Log::Warning("[Analytics] design event before initialisation dropped: {}", eventId);
    return;
  }
  // The JSON writer escapes the id, so a name with quotes or line breaks stays one line.
  const nlohmann::json line = {{"time", UtcTimestamp()}, {"event", eventId}};
  // Indent -1 keeps the object on one line; replace swaps invalid UTF-8 for U+FFFD where the
  // default handler would throw.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::ofstream out(EventsFile(), std::ios::binary | std::ios::app);
  if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())).flush())
    Log::Error("[Analytics] cannot append to {}", EventsFile());
  Log::Info("[Analytics] design event: {}", eventId);
}

// Clears memory only; lines already in the file stay.
void AnalyticsSdk::Reset() {
  initialized_ = false;
  initializeCount_ = 0;
}

}  // namespace Engine::Analytics
