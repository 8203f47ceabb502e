// The control server's listener thread: accepts connections and serves all of them at once, each
// within its own deadline.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "platform/foundation/NSLog.h"
#include "platform/system/ControlServer.h"
#include "platform/system/PendingControlRequest.h"
#include "platform/system/SocketLines.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the listener stops accepting when the system cannot give it a connection at all
// (no descriptor in reserve, no memory), rather than asking again at once.
constexpr std::chrono::milliseconds kAcceptBackoff{100};

int millisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Answers a connection whose request never reaches a handler. A fresh connection's buffer takes
// a whole reply line, so this never waits.
void answerAndClose(UniqueFd connection, std::string_view reply) {
  control::writeLine(connection.get(), reply, Clock::now());
}

}  // namespace

void ControlServer::listen() {
  std::list<PendingControlRequest> pending;
  Clock::time_point acceptAgainAt{};
  bool loggedExhaustion = false;
  std::vector<pollfd> fds;
  while (true) {
    const auto now = Clock::now();
    const bool accepting = pending.size() < options_.maxConnections && now >= acceptAgainAt;
    fds.clear();
    fds.push_back({wake_.get(), POLLIN, 0});
    fds.push_back({accepting ? socket_.get() : -1, POLLIN, 0});
    Clock::time_point wakeAt = now < acceptAgainAt ? acceptAgainAt : Clock::time_point::max();
    for (const PendingControlRequest& request : pending) {
      fds.push_back({request.fd(), POLLIN, 0});
      wakeAt = std::min(wakeAt, request.deadline());
    }
    const int timeout = wakeAt == Clock::time_point::max() ? -1 : millisecondsUntil(wakeAt);
    if (::poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      NSLog(std::string("Control socket: poll failed: ") + std::strerror(errno) +
            "; no longer listening.");
      return;
    }
    if ((fds[0].revents & POLLIN) != 0) return;

    // Each pending connection: read what it has, answer or hand on a whole line, drop it at its
    // deadline.
    std::size_t index = 2;
    const auto readAt = Clock::now();
    for (auto it = pending.begin(); it != pending.end(); ++index) {
      PendingControlRequest& request = *it;
      auto progress = PendingControlRequest::Progress::waiting;
      if (fds[index].revents != 0) progress = request.readAvailable();
      using Progress = PendingControlRequest::Progress;
      if (progress == Progress::waiting && readAt < request.deadline()) {
        ++it;
        continue;
      }
      if (progress == Progress::tooLong || (progress == Progress::waiting && request.isTooLong())) {
        answerAndClose(request.takeConnection(), "error request too long");
      } else if (progress == Progress::line) {
        auto parsed = control::parseRequest(request.line());
        if (!parsed) {
          answerAndClose(request.takeConnection(), "error malformed request");
        } else {
          auto connection = std::make_shared<UniqueFd>(request.takeConnection());
          dispatch_async(options_.handlerQueue, [commands = commands_, parsed = std::move(*parsed),
                                                 connection = std::move(connection)] {
            const std::string reply = control::sanitizeReply(commands->dispatch(parsed));
            // A peer that has gone simply misses its reply.
            control::writeLine(connection->get(), reply, Clock::now());
          });
        }
      }
      // Closed, or its deadline passed without a whole line: closed without a word.
      it = pending.erase(it);
    }

    if ((fds[1].revents & POLLIN) == 0) continue;
    while (pending.size() < options_.maxConnections) {
      UniqueFd connection(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (connection.valid()) {
        const auto peer = control::peerUserId(connection.get());
        loggedExhaustion = false;
        if (!peer || *peer != options_.allowedUser) continue;  // closed without a word
        pending.emplace_back(std::move(connection), Clock::now() + options_.lineTimeout,
                             control::kMaxControlLineLength);
        continue;
      }
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      if ((errno == EMFILE || errno == ENFILE) && spare_.valid()) {
        // Out of descriptors: refuse the waiting connection with the one kept in reserve, so
        // that it does not stay readable and keep the listener busy.
        const int reason = errno;
        spare_.reset();
        UniqueFd refused(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        refused.reset();
        spare_ = UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!loggedExhaustion) {
          NSLog(std::string("Control socket: refusing connections: ") + std::strerror(reason));
          loggedExhaustion = true;
        }
        // accept4 fails with EMFILE even when nothing waits: only poll can tell whether
        // another connection does.
        break;
      }
      if (!loggedExhaustion) {
        NSLog(std::string("Control socket: cannot accept: ") + std::strerror(errno));
        loggedExhaustion = true;
      }
      acceptAgainAt = Clock::now() + kAcceptBackoff;
      break;
    }
  }
}
