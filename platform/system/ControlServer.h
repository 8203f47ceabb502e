#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "platform/system/ControlCommandTable.h"
#include "platform/system/ControlProtocol.h"
#include "platform/system/InstanceLock.h"
#include "platform/system/UniqueFd.h"

// The running instance's end of the control socket: a private AF_UNIX stream socket (mode 0600,
// in a directory of this user's that no other user may write to) through which later invocations of
// the program hand it requests, such as the URL they were opened with.
//
// It is what keeps the application to a single instance. start() first takes an exclusive lock on
// "<socket path>.lock" and keeps it until the server is destroyed; only the holder of that lock
// removes or binds the socket file, so two starts at the same moment can never both listen. A
// start that finds the lock taken waits (up to startTimeout) until the holder listens, then
// answers alreadyRunning.
//
// A listener thread serves every connection at once, each within its own deadline (lineTimeout
// from its acceptance): it drops peers that are not the allowed user (SO_PEERCRED) and reads one
// bounded request line; a line over the limit is read to its end and answered "error request too
// long". A malformed line is answered at once from that thread. A well-formed one is dispatched
// through the command table on the handler queue (the main queue unless told otherwise), which
// writes the handler's reply and closes the connection; the listener does not wait for it. Out of
// file descriptors, the listener accepts and closes with a descriptor kept in reserve, so that a
// waiting connection does not keep it busy.
//
// Owned by the main thread: start(), stop() and the destructor are called there (or from one test
// thread). The command table is shared with the queued requests, which keep it alive.
class ControlServer {
 public:
  struct Options {
    // Empty: control::defaultSocketPath().
    std::filesystem::path socketPath;
    uid_t allowedUser = ::getuid();
    // None: the main queue.
    dispatch_queue_t handlerQueue = nullptr;
    std::chrono::milliseconds lineTimeout = control::kDefaultLineTimeout;
    // How long a start waits for the instance that holds the lock to listen.
    std::chrono::milliseconds startTimeout = control::kDefaultLineTimeout;
    // Connections served at once; further ones wait in the socket's backlog.
    std::size_t maxConnections = 64;
  };
  enum class StartResult { listening, alreadyRunning, failed };

  explicit ControlServer(std::shared_ptr<ControlCommandTable> commands);
  ControlServer(std::shared_ptr<ControlCommandTable> commands, Options options);
  ~ControlServer();
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // Takes the instance lock, binds the socket (replacing a file left by an instance that ended)
  // and starts listening. alreadyRunning: another process (or server) holds the lock.
  StartResult start();
  // Stops listening and removes the socket file (when it is still this server's). Requests
  // already handed to the handler queue are still answered. The instance lock is kept until the
  // server is destroyed, so that no other instance starts while this one is ending.
  void stop();

  bool isListening() const { return listener_.joinable(); }
  // Whether this server holds the instance lock: true from a start() that answered listening.
  bool holdsInstanceLock() const { return lock_.isHeld(); }
  // The path in use once start() has chosen it.
  const std::filesystem::path& socketPath() const { return options_.socketPath; }

 private:
  StartResult lockOrFindRunning();
  StartResult bindSocket();
  void listen();

  std::shared_ptr<ControlCommandTable> commands_;
  Options options_;
  InstanceLock lock_;
  UniqueFd socket_;
  UniqueFd wake_;   // an eventfd that tells the listener to stop
  UniqueFd spare_;  // a descriptor kept free to accept and close when none are left
  dev_t socketDevice_ = 0;
  ino_t socketInode_ = 0;
  std::thread listener_;
};
