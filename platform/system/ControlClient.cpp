/*
 * Sends one request line over the control socket and sorts the outcome into a status. Validation,
 * connection, the peer-user check, the write and the read come in that order, and each stops early
 * with its own status, so a caller can tell whether the request could have reached the instance.
 */
#include "platform/system/ControlClient.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/SocketLines.h"
#include "platform/system/UniqueFd.h"

ControlClient::ControlClient(std::filesystem::path socketPath, std::chrono::milliseconds timeout)
    : socketPath_(std::move(socketPath)), timeout_(timeout) {}

ControlClient::Result ControlClient::send(std::string_view line) const {
  if (!control::isSendableLine(line)) return {Status::invalidRequest, {}};
  const auto address = control::unixAddress(socketPath_);
  if (!address) return {Status::notRunning, {}};
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return {Status::noReply, {}};
  int connected;
  // Retried while a signal interrupts it; any other failure means no listener.
  do {
    connected =
        ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address));
  } while (connected != 0 && errno == EINTR);
  if (connected != 0) return {Status::notRunning, {}};

  // Never hand a request to a listener of another user.
  const auto peer = control::peerUserId(socket.get());
  if (!peer || *peer != ::getuid()) return {Status::wrongPeer, {}};

  // One deadline covers both the write and the read, so the whole exchange is bounded by the
  // timeout.
  const auto deadline = std::chrono::steady_clock::now() + timeout_;
  if (!control::writeLine(socket.get(), line, deadline)) return {Status::noReply, {}};
  std::string reply;
  if (control::readLine(socket.get(), control::kMaxControlLineLength, deadline, reply) !=
      control::LineResult::line) {
    return {Status::unanswered, {}};
  }
  return {Status::replied, std::move(reply)};
}
