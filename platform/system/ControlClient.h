#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/system/ControlProtocol.h"

// A later invocation's end of the control socket: sends one request line to the running
// instance and reads its one reply line. The instance must run as the same user (checked with
// SO_PEERCRED). Blocking; any thread.
class ControlClient {
 public:
  enum class Status {
    replied,         // `reply` holds the instance's reply line
    notRunning,      // no instance listens on the socket
    invalidRequest,  // the line cannot be sent (too long, control characters); nothing was sent
    noReply,         // the connection failed before the whole request was sent
    unanswered,      // the whole request was sent, but no whole reply line came back in time:
                     // the instance may have acted on it
    wrongPeer,       // the socket belongs to another user; nothing was sent
  };
  struct Result {
    Status status;
    std::string reply;
  };

  explicit ControlClient(std::filesystem::path socketPath,
                         std::chrono::milliseconds timeout = control::kDefaultLineTimeout);

  Result send(std::string_view line) const;

 private:
  std::filesystem::path socketPath_;
  std::chrono::milliseconds timeout_;
};
