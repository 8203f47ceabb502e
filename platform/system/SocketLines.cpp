/*
 * Implements the control socket's line helpers. readLine and writeLine each loop over a poll
 * through waitFor, bounded by the deadline, then a non-blocking recv or send, so no call blocks
 * beyond what poll allows. unixAddress and peerUserId build a socket address and read a peer's
 * credentials.
 */
#include "platform/system/SocketLines.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace control {
namespace {

int millisecondsUntil(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // duration_cast truncates: 1.9 ms left gives 1, and a passed deadline gives 0, so poll only
  // checks once; a single wait is capped at 60000 ms.
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 60'000));
}

// Waits until the socket is ready for the events; answers the poll outcome for it.
LineResult waitFor(int socket, short events, Deadline deadline, int wakeFd) {
  while (true) {
    pollfd fds[2] = {{socket, events, 0}, {wakeFd, POLLIN, 0}};
    const int count = ::poll(fds, wakeFd >= 0 ? 2 : 1, millisecondsUntil(deadline));
    if (count < 0) {
      if (errno == EINTR) continue;
      return LineResult::failed;
    }
    // The wake descriptor is checked before the count, so a stop request wins over a socket that
    // is also ready.
    if (wakeFd >= 0 && (fds[1].revents & POLLIN) != 0) return LineResult::interrupted;
    if (count == 0) return LineResult::timedOut;
    // Ready here includes a hangup or error on the socket, which the recv or send that follows
    // then reports.
    return LineResult::line;
  }
}

}  // namespace

std::optional<sockaddr_un> unixAddress(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  // The path and its terminating NUL must both fit sun_path, so a path exactly as long as sun_path
  // is refused; the memcpy copies the NUL too.
  if (text.empty() || text.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

std::optional<uid_t> peerUserId(int socket) {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
      length != sizeof(credentials)) {
    return std::nullopt;
  }
  return credentials.uid;
}

LineResult readLine(int socket, std::size_t maxLength, Deadline deadline, std::string& line,
                    int wakeFd) {
  line.clear();
  char buffer[512];
  while (true) {
    if (LineResult ready = waitFor(socket, POLLIN, deadline, wakeFd); ready != LineResult::line) {
      return ready;
    }
    const ssize_t n = ::recv(socket, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return LineResult::failed;
    }
    if (n == 0) return LineResult::closed;
    const std::string_view chunk(buffer, static_cast<std::size_t>(n));
    const std::size_t newline = chunk.find('\n');
    line.append(chunk.substr(0, newline));
    // The limit is checked before the newline: with maxLength 4, a chunk "abcde\n" answers tooLong
    // while "abcd\n" answers line.
    if (line.size() > maxLength) return LineResult::tooLong;
    if (newline != std::string_view::npos) return LineResult::line;
  }
}

bool writeLine(int socket, std::string_view text, Deadline deadline) {
  std::string bytes(text);
  bytes.push_back('\n');
  std::size_t written = 0;
  while (written < bytes.size()) {
    // A deadline already passed still allows one poll check, so a reply to a connection whose send
    // buffer has room goes out at once.
    if (waitFor(socket, POLLOUT, deadline, -1) != LineResult::line) return false;
    const ssize_t n =
        ::send(socket, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace control
