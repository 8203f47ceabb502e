#include "platform/system/PendingControlRequest.h"

#include <sys/socket.h>

#include <cerrno>
#include <string_view>

namespace {

constexpr std::size_t kChunkSize = 16 * 1024;
// How much one call reads at most before the listener turns to the other connections.
constexpr std::size_t kMaxBytesPerCall = 1024 * 1024;

}  // namespace

PendingControlRequest::PendingControlRequest(UniqueFd connection, control::Deadline deadline,
                                             std::size_t maxLength)
    : connection_(std::move(connection)), deadline_(deadline), maxLength_(maxLength) {}

PendingControlRequest::Progress PendingControlRequest::readAvailable() {
  char buffer[kChunkSize];
  for (std::size_t total = 0; total < kMaxBytesPerCall;) {
    const ssize_t n = ::recv(connection_.get(), buffer, sizeof(buffer), MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return Progress::waiting;
      return Progress::closed;
    }
    if (n == 0) return Progress::closed;
    total += static_cast<std::size_t>(n);
    const std::string_view chunk(buffer, static_cast<std::size_t>(n));
    const std::size_t newline = chunk.find('\n');
    if (!tooLong_) {
      line_.append(chunk.substr(0, newline));
      if (line_.size() > maxLength_) {
        tooLong_ = true;
        line_.clear();
        line_.shrink_to_fit();
      }
    }
    // Bytes after the "\n" are not part of the request and are dropped.
    if (newline != std::string_view::npos) return tooLong_ ? Progress::tooLong : Progress::line;
  }
  return Progress::waiting;
}
