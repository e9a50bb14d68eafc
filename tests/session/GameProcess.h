#pragma once
// The built game as a child process, for the tests that must quit, stop or
// kill the real executable: started by its absolute path with its own data
// folder, its output in a file the test reads while it runs.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "game/persistence/SaveJson.h"

extern char** environ;

namespace SessionTests {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed afterwards.
struct ScratchDir {
  fs::path path;
  explicit ScratchDir(const std::string& name)
      : path(fs::temp_directory_path() / ("rw-session-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path operator/(const std::string& child) const { return path / child; }
};

inline std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One run of the game. The child skips the leak check: the display stack's
// allocations cannot be traced back.
class GameProcess {
 public:
  GameProcess(std::vector<std::string> args, const fs::path& logFile) : log_(logFile) {
    args.insert(args.begin(), RW_APP_BINARY);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (!std::string_view(*e).starts_with("ASAN_OPTIONS=")) env.emplace_back(*e);
    env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  ~GameProcess() {
    if (pid_ > 0 && !done_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  void Signal(int signal) const { ::kill(pid_, signal); }
  // The exit status as waitpid gives it.
  int Wait() {
    if (!done_ && pid_ > 0) {
      while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
      }
      done_ = true;
    }
    return status_;
  }
  bool Exited(int code) { return WIFEXITED(Wait()) && WEXITSTATUS(Wait()) == code; }
  std::string Output() const { return ReadText(log_); }
  // Waits until the output holds `text` (true) or the child ends or the time is up (false).
  bool WaitFor(const std::string& text, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (Output().find(text) != std::string::npos) return true;
      int status = 0;
      if (!done_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        done_ = true;
      }
      if (done_) return Output().find(text) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

 private:
  fs::path log_;
  pid_t pid_ = -1;
  int status_ = -1;
  bool done_ = false;
};

// Runs the game to its end and gives back its output (and exit code).
struct Finished {
  int exitCode = -1;
  std::string output;
};
inline Finished RunGame(const std::vector<std::string>& args, const fs::path& logFile) {
  GameProcess game(args, logFile);
  const int status = game.Wait();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, game.Output()};
}

// The save file of a data folder, read the way the game reads it; nullopt
// when it is missing or does not read.
inline std::optional<YG::SavesYG> ReadSave(const fs::path& dataDir, std::string* error = nullptr,
                                           std::vector<std::string>* warnings = nullptr) {
  const fs::path file = dataDir / "save.json";
  if (!fs::exists(file)) {
    if (error) *error = "no save.json";
    return std::nullopt;
  }
  YG::SavesYG save;
  if (!YG::FromJson(ReadText(file), save, error, warnings)) return std::nullopt;
  return save;
}

// The restored player's position from "[Load] After Player.SetData(), player position = (x, y, z)".
inline std::optional<float> RestoredX(const std::string& output) {
  static const std::regex line(R"(\[Load\] After Player\.SetData\(\), player position = \((-?[0-9.]+), )");
  std::smatch m;
  if (!std::regex_search(output, m, line)) return std::nullopt;
  return std::stof(m[1].str());
}

}  // namespace SessionTests
