/*
 * Shared helpers for the subcommands that talk to the running instance: fail prints a prefixed
 * message and passes its status through, and askRunningInstance sends one line over the control
 * socket and turns each client outcome into an exit status and optional reply text.
 */
#include "tools/talvorinctl/RunningInstance.h"

#include "platform/foundation/Console.h"
#include "platform/system/ControlClient.h"
#include "platform/system/ControlProtocol.h"

namespace talvorinctl {

int fail(int status, const std::string& message) {
  console::writeLine(console::Stream::standardError, "talvorinctl: " + message);
  return status;
}

InstanceReply askRunningInstance(const std::string& line, const std::string& what) {
  const auto socketPath = control::defaultSocketPath();
  if (!socketPath) return {fail(kFailure, "no private runtime directory to find Talvorin in"), {}};
  const auto result = ControlClient(*socketPath).send(line);
  switch (result.status) {
    case ControlClient::Status::replied:
      if (result.reply == "ok") return {kSuccess, std::string()};
      // A reply "ok 3" yields text "3", and a plain "ok" yields empty text; "okay" matches neither
      // and is reported as a refusal, printed whole.
      if (result.reply.starts_with("ok ")) return {kSuccess, result.reply.substr(3)};
      return {fail(kFailure,
                   result.reply.starts_with("error ") ? result.reply.substr(6) : result.reply),
              {}};
    case ControlClient::Status::notRunning:
      return {fail(kFailure, "Talvorin is not running"), {}};
    case ControlClient::Status::invalidRequest:
      return {fail(kUsage, what + " cannot be sent as one line"), {}};
    case ControlClient::Status::noReply:
      return {fail(kFailure, "could not send " + what + " to Talvorin"), {}};
    case ControlClient::Status::unanswered:
      return {fail(kFailure, "Talvorin did not answer in time; it may still act on " + what), {}};
    case ControlClient::Status::wrongPeer:
      return {fail(kFailure, "the control socket belongs to another user; not sending"), {}};
  }
  // Reached only for a status value outside the listed cases; nothing is printed then.
  return {kFailure, {}};
}

}  // namespace talvorinctl
