/*
 * One mutex guards the job slot, flags, counters and error texts shared by callers and the worker.
 * Submit fills the slot and wakes Run, which empties it, writes with the mutex released and
 * records the outcome. The next Submit or Wait logs what was recorded.
 */
#include "game/persistence/SaveWriter.h"

#include <utility>

#include "engine/core/Log.h"
#include "game/persistence/SaveFile.h"

namespace YG {

SaveWriter& SaveWriter::Instance() {
  static SaveWriter writer;
  return writer;
}

SaveWriter::~SaveWriter() {
  {
    std::lock_guard lock(_mutex);
    _stop = true;
  }
  _wake.notify_all();
  if (_worker.joinable()) _worker.join();
}

void SaveWriter::ReportErrors(std::unique_lock<std::mutex>& lock) {
  if (_errors.empty() && !_recovered) return;
  std::vector<std::string> errors;
  // With "A" last logged, queued errors A, A, B log only B.
  for (std::string& e : _errors)
    if (e != _lastLogged) {
      _lastLogged = e;
      errors.push_back(std::move(e));
    }
  _errors.clear();
  const bool recovered = std::exchange(_recovered, false);
  lock.unlock();  // the log is the main thread's; the worker only leaves its failures here
  if (recovered) Engine::Log::Info("[SaveWriter] saving works again");
  for (const std::string& e : errors) Engine::Log::Error("[SaveWriter] {}", e);
  lock.lock();
}

bool SaveWriter::Failing() const {
  std::lock_guard lock(_mutex);
  return _failing;
}

void SaveWriter::Submit(std::string path, SavesYG snapshot) {
  {
    std::unique_lock lock(_mutex);
    ReportErrors(lock);
    ++_stats.submitted;
    // Three submits, the last two during the first write, count 3 submitted, 1 merged and, if both
    // writes succeed, 2 written.
    if (_pending) ++_stats.merged;
    _pending = Job{std::move(path), std::move(snapshot)};
    if (!_worker.joinable()) _worker = std::thread([this] { Run(); });
  }
  _wake.notify_one();
}

void SaveWriter::Wait() {
  std::unique_lock lock(_mutex);
  // The slot is already empty while its job is being written, so _writing must be checked too.
  _idle.wait(lock, [this] { return !_pending && !_writing; });
  ReportErrors(lock);
}

SaveWriter::Stats SaveWriter::GetStats() const {
  std::lock_guard lock(_mutex);
  return _stats;
}

void SaveWriter::Run() {
  std::unique_lock lock(_mutex);
  for (;;) {
    _wake.wait(lock, [this] { return _pending || _stop; });
    // A waiting job wins over _stop, so the destructor's join returns only after it was tried.
    if (!_pending) break;  // stopping with nothing left to write
    Job job = std::move(*_pending);
    _pending.reset();
    _writing = true;
    // Submit can refill the slot during the slow write.
    lock.unlock();
    std::string error;
    const bool ok = SaveFile::Save(job.path, job.snapshot, &error);
    lock.lock();
    _writing = false;
    ++(ok ? _stats.written : _stats.failed);
    _failing = !ok;
    if (!ok) {
      _errors.push_back("cannot write " + job.path + ": " + error);
    } else if (!_lastLogged.empty()) {
      _lastLogged.clear();
      _recovered = true;
    }
    if (!_pending) _idle.notify_all();
  }
  _idle.notify_all();
}

}  // namespace YG
