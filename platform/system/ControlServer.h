#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "platform/system/ControlCommandTable.h"
#include "platform/system/ControlProtocol.h"
#include "platform/system/UniqueFd.h"

// The running instance's end of the control socket: a private AF_UNIX stream socket (mode 0600,
// in a directory closed to other users) through which later invocations of the program hand it
// requests, such as the URL they were opened with. It is what keeps the application to a single
// instance: start() answers alreadyRunning while another instance listens on the same path.
//
// A listener thread accepts one connection at a time, drops peers that are not the allowed user
// (SO_PEERCRED), and reads one bounded request line. A malformed line is answered at once from
// that thread. A well-formed one is dispatched through the command table on the handler queue
// (the main queue unless told otherwise), which writes the handler's reply and closes the
// connection; the listener does not wait for it.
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
  };
  enum class StartResult { listening, alreadyRunning, failed };

  explicit ControlServer(std::shared_ptr<ControlCommandTable> commands);
  ControlServer(std::shared_ptr<ControlCommandTable> commands, Options options);
  ~ControlServer();
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // Binds the socket and starts listening. A socket file left behind by an instance that ended
  // is replaced; one that answers belongs to a running instance and is left alone.
  StartResult start();
  // Stops listening and removes the socket file (when it is still this server's). Requests
  // already handed to the handler queue are still answered.
  void stop();

  bool isListening() const { return listener_.joinable(); }
  // The path in use once start() has chosen it.
  const std::filesystem::path& socketPath() const { return options_.socketPath; }

 private:
  StartResult bindSocket();
  void listen();
  void serve(UniqueFd connection);

  std::shared_ptr<ControlCommandTable> commands_;
  Options options_;
  UniqueFd socket_;
  UniqueFd wake_;  // an eventfd that tells the listener to stop
  dev_t socketDevice_ = 0;
  ino_t socketInode_ = 0;
  std::thread listener_;
};
