#include "platform/uikit/TerminationSignalWatcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

// Closing the terminal (SIGHUP) is as ordinary a way to end a desktop application as the others.
constexpr int kWatchedSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr char kQuit = 0;  // written by the destructor; a signal writes its (non-zero) number

std::atomic<int> signalPipe{-1};
struct sigaction previousActions[std::size(kWatchedSignals)];

void onTerminationSignal(int signal) {
  const int savedErrno = errno;
  const int pipe = signalPipe.load(std::memory_order_relaxed);
  if (pipe >= 0) {
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const auto written = write(pipe, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

TerminationSignalWatcher::TerminationSignalWatcher(std::function<void()> onSignal) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
  // A full pipe must never block the handler: the signals already queued stop the loop.
  fcntl(writeEnd_, F_SETFL, fcntl(writeEnd_, F_GETFL) | O_NONBLOCK);

  thread_ = std::thread([readEnd = readEnd_, onSignal = std::move(onSignal)] {
    for (;;) {
      char byte = kQuit;
      const auto count = read(readEnd, &byte, 1);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0 || byte == kQuit) return;
      onSignal();
    }
  });

  signalPipe.store(writeEnd_, std::memory_order_relaxed);
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kWatchedSignals); ++i) {
    sigaction(kWatchedSignals[i], &action, &previousActions[i]);
  }
}

TerminationSignalWatcher::~TerminationSignalWatcher() {
  if (!thread_.joinable()) return;
  for (std::size_t i = 0; i < std::size(kWatchedSignals); ++i) {
    sigaction(kWatchedSignals[i], &previousActions[i], nullptr);
  }
  signalPipe.store(-1, std::memory_order_relaxed);
  const char quit = kQuit;
  while (write(writeEnd_, &quit, 1) < 0 && (errno == EINTR || errno == EAGAIN)) {
  }
  thread_.join();
  close(readEnd_);
  close(writeEnd_);
}
