#pragma once
// The engine log: information, warning and error lines to every sink (the
// console by default, a file in the data folder, captures in tests). Debug
// lines (per-frame traces) are dropped unless debug output is switched on:
// RW_LOG_DEBUG=1 in the environment, or SetDebugEnabled.

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Debug, Info, Warning, Error };

// Sinks are called under the log's lock, on the thread that wrote the line.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view message) = 0;
};

namespace Log {
void Write(LogLevel level, std::string_view message);
bool DebugEnabled();
void SetDebugEnabled(bool enabled);
inline void Debug(std::string_view m) {
  if (DebugEnabled()) Write(LogLevel::Debug, m);
}
template <class... A>
void Debug(fmt::format_string<A...> f, A&&... a) {
  if (DebugEnabled()) Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...));  // no formatting when off
}
inline void Info(std::string_view m) { Write(LogLevel::Info, m); }
inline void Warning(std::string_view m) { Write(LogLevel::Warning, m); }
inline void Error(std::string_view m) { Write(LogLevel::Error, m); }
template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) {
  Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Warning(fmt::format_string<A...> f, A&&... a) {
  Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) {
  Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
}

void AddSink(LogSink* sink);
void RemoveSink(LogSink* sink);
// The console sink is on by default; tests and tools may quiet it.
void SetConsoleEnabled(bool enabled);
// Appends to a file (created with its folder); false when it cannot be opened.
bool OpenFileSink(const std::string& path);
void CloseFileSink();
const char* LevelName(LogLevel level);
}  // namespace Log

// Collects every line logged while it exists.
class LogCapture : public LogSink {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  LogCapture();
  ~LogCapture() override;
  void Write(LogLevel level, std::string_view message) override;

  const std::vector<Line>& Lines() const { return lines_; }
  // Lines equal to the text (any level when none is given).
  int Count(std::string_view text) const;
  int Count(LogLevel level, std::string_view text) const;
  int CountLevel(LogLevel level) const;
  // Lines containing the text.
  bool Contains(std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
};

}  // namespace Engine
