#pragma once

#include <functional>
#include <thread>

// Turns SIGINT, SIGTERM and SIGHUP into a call of a function on a thread of its own, so that
// nothing but one write() happens inside the signal handler (a self-pipe). One watcher at a time
// per process.
//
// While it lives, the three signals no longer end the process by default; the function runs once
// per signal received. Destruction puts the former handlers back and waits for the thread.
class TerminationSignalWatcher {
 public:
  explicit TerminationSignalWatcher(std::function<void()> onSignal);
  ~TerminationSignalWatcher();
  TerminationSignalWatcher(const TerminationSignalWatcher&) = delete;
  TerminationSignalWatcher& operator=(const TerminationSignalWatcher&) = delete;

  // False when the pipe could not be made: the signals then keep their former handling.
  bool isWatching() const { return thread_.joinable(); }

 private:
  int readEnd_ = -1;
  int writeEnd_ = -1;
  std::thread thread_;
};
