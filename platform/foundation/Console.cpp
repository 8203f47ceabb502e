/*
 * Serializes whole-line console writes behind one process-wide mutex. writeLine builds the line
 * with its newline and, under the lock, either appends it to the innermost live Capture or writes
 * it to the matching descriptor. Captures form a stack through previous_: each constructor pushes
 * itself and each destructor restores the one it replaced.
 */
#include "platform/foundation/Console.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace console {
namespace {

std::mutex& consoleMutex() {
  // Allocated and never destroyed, so writes made during static destruction still find a mutex.
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}

Capture* activeCapture = nullptr;  // guarded by consoleMutex()

void writeAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero or an error other than EINTR drops the rest of the line.
    if (n <= 0) return;  // a closed console loses the line; the process goes on
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace

void writeLine(Stream stream, std::string_view text) {
  std::string line;
  // The line is built before taking the lock, to keep the locked section short.
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  std::lock_guard lock(consoleMutex());
  if (activeCapture != nullptr) {
    // Captured texts are stored without the newline.
    activeCapture->lines_.push_back({stream, std::string(text)});
    return;
  }
  writeAll(stream == Stream::standardOutput ? STDOUT_FILENO : STDERR_FILENO, line);
}

Capture::Capture() {
  std::lock_guard lock(consoleMutex());
  // Remembers the outer capture so that destruction hands lines back to it; captures must end in
  // reverse order of creation.
  previous_ = activeCapture;
  activeCapture = this;
}

Capture::~Capture() {
  std::lock_guard lock(consoleMutex());
  activeCapture = previous_;
}

std::vector<Capture::Line> Capture::lines() const {
  std::lock_guard lock(consoleMutex());
  return lines_;
}

std::vector<std::string> Capture::texts(Stream stream) const {
  std::lock_guard lock(consoleMutex());
  std::vector<std::string> result;
  for (const Line& line : lines_) {
    if (line.stream == stream) result.push_back(line.text);
  }
  return result;
}

std::size_t Capture::count(std::string_view fragment) const {
  std::lock_guard lock(consoleMutex());
  std::size_t n = 0;
  for (const Line& line : lines_) {
    if (line.text.find(fragment) != std::string::npos) ++n;
  }
  return n;
}

void Capture::clear() {
  std::lock_guard lock(consoleMutex());
  lines_.clear();
}

}  // namespace console
