#include "platform/system/ControlServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/foundation/NSLog.h"
#include "platform/foundation/XDGDirectories.h"
#include "platform/system/SocketLines.h"

namespace {

constexpr int kBacklog = 8;

// Whether an instance answers on the socket file.
bool someoneListens(const sockaddr_un& address) {
  UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!probe.valid()) return false;
  return ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

// A socket file of this user's that nobody answers on is left over from an instance that ended.
bool removeStaleSocket(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISSOCK(info.st_mode) || info.st_uid != ::getuid()) return false;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

ControlServer::ControlServer(std::shared_ptr<ControlCommandTable> commands)
    : ControlServer(std::move(commands), Options{}) {}

ControlServer::ControlServer(std::shared_ptr<ControlCommandTable> commands, Options options)
    : commands_(std::move(commands)), options_(std::move(options)) {
  if (options_.handlerQueue == nullptr) options_.handlerQueue = dispatch_get_main_queue();
}

ControlServer::~ControlServer() { stop(); }

ControlServer::StartResult ControlServer::start() {
  if (isListening()) return StartResult::listening;
  if (options_.socketPath.empty()) {
    auto path = control::defaultSocketPath();
    if (!path) {
      NSLog("Control socket: no private runtime directory; not listening.");
      return StartResult::failed;
    }
    options_.socketPath = *path;
  }
  const StartResult result = bindSocket();
  if (result != StartResult::listening) {
    socket_.reset();
    return result;
  }
  wake_ = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake_.valid() || ::listen(socket_.get(), kBacklog) != 0) {
    stop();
    return StartResult::failed;
  }
  listener_ = std::thread([this] { listen(); });
  return StartResult::listening;
}

ControlServer::StartResult ControlServer::bindSocket() {
  const std::filesystem::path& path = options_.socketPath;
  const auto address = control::unixAddress(path);
  if (!address || !xdg::ensurePrivateDirectory(path.parent_path())) {
    NSLog("Control socket: cannot use " + path.string() + "; not listening.");
    return StartResult::failed;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    socket_ = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket_.valid()) return StartResult::failed;
    if (::bind(socket_.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) ==
        0) {
      struct stat info {};
      if (::chmod(path.c_str(), 0600) != 0 || ::stat(path.c_str(), &info) != 0) {
        ::unlink(path.c_str());
        return StartResult::failed;
      }
      socketDevice_ = info.st_dev;
      socketInode_ = info.st_ino;
      return StartResult::listening;
    }
    if (errno != EADDRINUSE) break;
    if (someoneListens(*address)) return StartResult::alreadyRunning;
    if (!removeStaleSocket(path)) break;
  }
  NSLog("Control socket: cannot listen on " + path.string() + "; not listening.");
  return StartResult::failed;
}

void ControlServer::stop() {
  if (listener_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_.get(), &one, sizeof(one));
    listener_.join();
  }
  if (socket_.valid()) {
    // Remove the file only while it is still ours: another instance may have replaced it.
    struct stat info {};
    if (::lstat(options_.socketPath.c_str(), &info) == 0 && info.st_dev == socketDevice_ &&
        info.st_ino == socketInode_) {
      ::unlink(options_.socketPath.c_str());
    }
    socket_.reset();
  }
  wake_.reset();
}

void ControlServer::listen() {
  while (true) {
    pollfd fds[2] = {{socket_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if ((fds[1].revents & POLLIN) != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    UniqueFd connection(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.valid()) serve(std::move(connection));
  }
}

void ControlServer::serve(UniqueFd connection) {
  const auto peer = control::peerUserId(connection.get());
  if (!peer || *peer != options_.allowedUser) return;  // closed without a word

  const auto deadline = std::chrono::steady_clock::now() + options_.lineTimeout;
  std::string line;
  const auto read = control::readLine(connection.get(), control::kMaxControlLineLength, deadline,
                                      line, wake_.get());
  if (read == control::LineResult::tooLong) {
    control::writeLine(connection.get(), "error request too long", deadline);
    return;
  }
  if (read != control::LineResult::line) return;
  auto request = control::parseRequest(line);
  if (!request) {
    control::writeLine(connection.get(), "error malformed request", deadline);
    return;
  }
  auto shared = std::make_shared<UniqueFd>(std::move(connection));
  dispatch_async(options_.handlerQueue, [commands = commands_, request = std::move(*request),
                                         connection = std::move(shared)] {
    const std::string reply = control::sanitizeReply(commands->dispatch(request));
    // A fresh connection's buffer takes a whole reply line, so this never waits; a peer that
    // has gone simply misses its reply.
    control::writeLine(connection->get(), reply, std::chrono::steady_clock::now());
  });
}
