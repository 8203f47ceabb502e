#include "platform/system/ControlServer.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/foundation/NSLog.h"
#include "platform/foundation/XDGDirectories.h"
#include "platform/system/SocketLines.h"

namespace {

constexpr int kBacklog = 64;
// How often a start that found the lock taken looks again for the holder's socket.
constexpr std::chrono::milliseconds kLockPollInterval{10};

// Whether an instance answers on the socket file.
bool someoneListens(const std::filesystem::path& path) {
  const auto address = control::unixAddress(path);
  if (!address) return false;
  UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!probe.valid()) return false;
  return ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) ==
         0;
}

// Only the holder of the instance lock calls this: a socket file of this user's is then always
// one left by an instance that has ended. Anything else in the way is not ours to remove.
bool removeLeftoverSocket(const std::filesystem::path& path, std::string& error) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return true;
    error = std::strerror(errno);
    return false;
  }
  if (!S_ISSOCK(info.st_mode) || info.st_uid != ::getuid()) {
    error = "something else is in the way";
    return false;
  }
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  error = std::strerror(errno);
  return false;
}

// Says where the socket is when it is not where the desktop's own runtime directory would put it.
void logWhenNotInRuntimeDirectory(const std::filesystem::path& socketPath) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && socketPath.parent_path() == std::filesystem::path(runtime)) return;
  NSLog("Control socket: XDG_RUNTIME_DIR is " +
        std::string(runtime == nullptr ? "not set" : "not a private directory of this user") +
        "; listening on " + socketPath.string());
}

}  // namespace

ControlServer::ControlServer(std::shared_ptr<ControlCommandTable> commands)
    : ControlServer(std::move(commands), Options{}) {}

ControlServer::ControlServer(std::shared_ptr<ControlCommandTable> commands, Options options)
    : commands_(std::move(commands)), options_(std::move(options)) {
  if (options_.handlerQueue == nullptr) options_.handlerQueue = dispatch_get_main_queue();
  if (options_.maxConnections == 0) options_.maxConnections = 1;
}

ControlServer::~ControlServer() { stop(); }

ControlServer::StartResult ControlServer::start() {
  if (isListening()) return StartResult::listening;
  const bool defaultPath = options_.socketPath.empty();
  if (defaultPath) {
    auto path = control::defaultSocketPath();
    if (!path) {
      NSLog("Control socket: no private runtime directory; not listening.");
      return StartResult::failed;
    }
    options_.socketPath = *path;
  }
  const std::filesystem::path& path = options_.socketPath;
  if (!control::unixAddress(path) || !xdg::ensureUserDirectory(path.parent_path())) {
    NSLog("Control socket: cannot use " + path.string() + "; not listening.");
    return StartResult::failed;
  }
  if (const StartResult locked = lockOrFindRunning(); locked != StartResult::listening) {
    return locked;
  }
  const StartResult result = bindSocket();
  if (result != StartResult::listening) {
    socket_.reset();
    return result;
  }
  wake_ = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  spare_ = UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (!wake_.valid() || ::listen(socket_.get(), kBacklog) != 0) {
    NSLog("Control socket: cannot listen on " + path.string() + ": " + std::strerror(errno) +
          "; not listening.");
    stop();
    return StartResult::failed;
  }
  if (defaultPath) logWhenNotInRuntimeDirectory(path);
  listener_ = std::thread([this] { listen(); });
  return StartResult::listening;
}

ControlServer::StartResult ControlServer::lockOrFindRunning() {
  const std::filesystem::path lockFile = options_.socketPath.string() + ".lock";
  const auto deadline = std::chrono::steady_clock::now() + options_.startTimeout;
  while (true) {
    std::string error;
    switch (lock_.tryAcquire(lockFile, error)) {
      case InstanceLock::Outcome::acquired:
        return StartResult::listening;
      case InstanceLock::Outcome::failed:
        NSLog("Control socket: " + error + "; not listening.");
        return StartResult::failed;
      case InstanceLock::Outcome::heldElsewhere:
        break;
    }
    // The holder may be between taking the lock and listening, or ending: look again until it
    // answers, or until it has gone and the lock is free.
    if (someoneListens(options_.socketPath)) return StartResult::alreadyRunning;
    if (std::chrono::steady_clock::now() >= deadline) return StartResult::alreadyRunning;
    std::this_thread::sleep_for(kLockPollInterval);
  }
}

ControlServer::StartResult ControlServer::bindSocket() {
  const std::filesystem::path& path = options_.socketPath;
  const auto address = control::unixAddress(path);
  std::string error;
  if (!removeLeftoverSocket(path, error)) {
    NSLog("Control socket: cannot replace " + path.string() + ": " + error + "; not listening.");
    return StartResult::failed;
  }
  socket_ = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  struct stat info {};
  if (!socket_.valid() ||
      ::bind(socket_.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
    NSLog("Control socket: cannot bind " + path.string() + ": " + std::strerror(errno) +
          "; not listening.");
    return StartResult::failed;
  }
  if (::chmod(path.c_str(), 0600) != 0 || ::stat(path.c_str(), &info) != 0) {
    NSLog("Control socket: cannot make " + path.string() + " private: " + std::strerror(errno) +
          "; not listening.");
    ::unlink(path.c_str());
    return StartResult::failed;
  }
  socketDevice_ = info.st_dev;
  socketInode_ = info.st_ino;
  return StartResult::listening;
}

void ControlServer::stop() {
  if (listener_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_.get(), &one, sizeof(one));
    listener_.join();
  }
  if (socket_.valid()) {
    // Remove the file only while it is still ours, and while the lock is still held.
    struct stat info {};
    if (::lstat(options_.socketPath.c_str(), &info) == 0 && info.st_dev == socketDevice_ &&
        info.st_ino == socketInode_) {
      ::unlink(options_.socketPath.c_str());
    }
    socket_.reset();
  }
  wake_.reset();
  spare_.reset();
}
