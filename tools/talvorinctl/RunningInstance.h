#pragma once

#include <optional>
#include <string>

// Talking to the running Talvorin over its control socket, as the subcommands that act on it do.
namespace talvorinctl {

inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsage = 2;

// Writes "talvorinctl: <message>" to standard error; answers the status.
int fail(int status, const std::string& message);

struct InstanceReply {
  int status = kFailure;            // the exit status the subcommand ends with when text is none
  std::optional<std::string> text;  // the reply after "ok" (without the space; may be empty)
};

// Sends the request line. On an "ok" reply answers its text; otherwise says why on standard error
// (not running, refused with the instance's message, not sent, sent but not answered, another
// user's socket, a request that cannot be sent as one line: what names the request in those
// messages) and answers none.
InstanceReply askRunningInstance(const std::string& line, const std::string& what);

}  // namespace talvorinctl
