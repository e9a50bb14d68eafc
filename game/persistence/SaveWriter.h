#pragma once
// Writes saves on a worker thread, so a frame never waits for the disk.
//
// The caller hands over a snapshot; the worker turns it into text and replaces
// the file atomically (SaveFile::Save). A snapshot submitted while another is
// being written waits as the next one, and a newer one replaces it there: every
// snapshot is the whole session, so only the latest needs to reach the disk.
// Anything that reads the file, and the end of the process, waits first.
// A failure is logged with its reason once, not at every autosave.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/persistence/SavesYG.h"

namespace YG {

class SaveWriter {
 public:
  // The one writer of the process (save.json has one writer at a time).
  static SaveWriter& Instance();

  SaveWriter() = default;
  ~SaveWriter();  ///< writes what is still waiting, then stops the worker
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  void Submit(std::string path, SavesYG snapshot);
  // Returns once everything submitted so far is on disk (or failed). Failures
  // are logged here and at the next submit, on the caller's thread.
  void Wait();

  struct Stats {
    uint64_t submitted = 0;
    uint64_t written = 0;  ///< files replaced
    uint64_t merged = 0;   ///< snapshots replaced by a newer one before their turn
    uint64_t failed = 0;
  };
  Stats GetStats() const;
  // True from a failed write until a write succeeds again (the HUD tells the player).
  bool Failing() const;

 private:
  struct Job {
    std::string path;
    SavesYG snapshot;
  };
  void Run();
  void ReportErrors(std::unique_lock<std::mutex>& lock);

  mutable std::mutex _mutex;
  std::condition_variable _wake;  ///< the worker: a job waits or stop
  std::condition_variable _idle;  ///< waiters: nothing waits and nothing is being written
  std::optional<Job> _pending;
  bool _writing = false;
  bool _stop = false;
  Stats _stats;
  std::vector<std::string> _errors;  ///< failures of the worker, logged by the caller
  // The failure last logged: the same reason at every autosave is logged once,
  // again when it changes, and once more after a write succeeded in between.
  std::string _lastLogged;
  bool _failing = false;
  bool _recovered = false;  ///< a write succeeded after a logged failure; said once
  std::thread _worker;  ///< started by the first submit
};

}  // namespace YG
