/*
 * Sends each log line to the console, an optional file and the registered sinks, in that order.
 * Write is the one path for lines: it filters debug output, then holds the lock until the last
 * sink has returned. The targets live in one shared state changed under that same lock, while the
 * debug switch is a separate atomic that can be tested without locking. LogCapture is a sink that
 * registers itself for its lifetime and keeps lines for later queries.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#if defined(__ANDROID__)
#include <android/log.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#endif

namespace Engine {

namespace {
// Lines may come from worker threads too: one lock keeps them whole and in
// order. Recursive, since a sink may itself write a line.
struct LogState {
  std::recursive_mutex mutex;
  // Not owned: a sink must be removed before it is destroyed.
  std::vector<LogSink*> sinks;
  bool console = true;
  std::unique_ptr<std::ofstream> file;
};
// Built on first use, so lines logged from static initialisers elsewhere still find a constructed
// state.
LogState& State() {
  static LogState s;
  return s;
}
// Unset, empty and exactly "0" mean off; other values, even "false", switch debug output on.
bool DebugFromEnvironment() {
  const char* v = std::getenv("RW_LOG_DEBUG");
  return v && *v && std::string_view(v) != "0";
}
// The environment is read once, on the first call; afterwards only SetDebugEnabled changes the
// flag.
std::atomic<bool>& DebugFlag() {
  static std::atomic<bool> on{DebugFromEnvironment()};
  return on;
}
}  // namespace

namespace Log {

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

bool DebugEnabled() { return DebugFlag().load(std::memory_order_relaxed); }
void SetDebugEnabled(bool enabled) { DebugFlag().store(enabled, std::memory_order_relaxed); }

// The platform's console: stdout and stderr on the desktop, the page's
// console in the browser, logcat on a phone.
static void WriteConsole(LogLevel level, std::string_view message) {
#if defined(__ANDROID__)
  const int priority = level == LogLevel::Error     ? ANDROID_LOG_ERROR
                       : level == LogLevel::Warning ? ANDROID_LOG_WARN
                                                    : ANDROID_LOG_INFO;
  // The copy supplies the terminating null that a string_view does not promise.
  __android_log_write(priority, "rustwind", std::string(message).c_str());
#elif defined(__EMSCRIPTEN__)
  const int flags = level == LogLevel::Error     ? EM_LOG_CONSOLE | EM_LOG_ERROR
                    : level == LogLevel::Warning ? EM_LOG_CONSOLE | EM_LOG_WARN
                                                 : EM_LOG_CONSOLE;
  emscripten_log(flags, "[%s] %.*s", LevelName(level), static_cast<int>(message.size()), message.data());
#else
  // Relies on the enum running from Debug up to Error, as does the flush below.
  std::FILE* out = level <= LogLevel::Info ? stdout : stderr;
  std::fprintf(out, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
  if (level > LogLevel::Info) std::fflush(out);
#endif
}

void Write(LogLevel level, std::string_view message) {
  // Tested here as well because callers can reach Write without going through the Debug helpers.
  if (level == LogLevel::Debug && !DebugEnabled()) return;
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.console) WriteConsole(level, message);
  if (s.file) {
    *s.file << '[' << LevelName(level) << "] " << message << '\n';
    // Flushed per line so the file is current even if the process then dies.
    s.file->flush();
  }
  const auto sinks = s.sinks;  // a sink may remove itself
  for (LogSink* sink : sinks) sink->Write(level, message);
}

void AddSink(LogSink* sink) {
  std::lock_guard lock(State().mutex);
  State().sinks.push_back(sink);
}
// Waits for a line being written on another thread to finish; removing an unregistered sink does
// nothing.
void RemoveSink(LogSink* sink) {
  std::lock_guard lock(State().mutex);
  auto& v = State().sinks;
  v.erase(std::remove(v.begin(), v.end(), sink), v.end());
}
void SetConsoleEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().console = enabled;
}

bool OpenFileSink(const std::string& path) {
  std::error_code ec;
  // An error here is ignored: a bare file name has no parent folder to create, and a folder that
  // is really missing makes the open below fail.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  auto f = std::make_unique<std::ofstream>(path, std::ios::app);
  if (!*f) return false;
  std::lock_guard lock(State().mutex);
  // Replaces and closes any earlier file; a failed open has already returned, leaving that one in
  // use.
  State().file = std::move(f);
  return true;
}
void CloseFileSink() {
  std::lock_guard lock(State().mutex);
  State().file.reset();
}

}  // namespace Log

LogCapture::LogCapture() { Log::AddSink(this); }
LogCapture::~LogCapture() { Log::RemoveSink(this); }
// Copies the text, since the view may point at a formatted temporary that is gone after the call.
void LogCapture::Write(LogLevel level, std::string_view message) { lines_.push_back({level, std::string(message)}); }
int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; }));
}
int LogCapture::Count(LogLevel level, std::string_view text) const {
  return static_cast<int>(
      std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.level == level && l.text == text; }));
}
int LogCapture::CountLevel(LogLevel level) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.level == level; }));
}
bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const Line& l) { return l.text.find(text) != std::string::npos; });
}

}  // namespace Engine
