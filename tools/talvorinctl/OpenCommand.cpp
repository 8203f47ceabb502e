#include "tools/talvorinctl/OpenCommand.h"

#include <string>

#include "platform/foundation/Console.h"
#include "platform/foundation/NSURL.h"
#include "platform/system/ControlClient.h"
#include "platform/system/ControlOpenCommand.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

int fail(int status, const std::string& message) {
  console::writeLine(console::Stream::standardError, "talvorinctl: " + message);
  return status;
}

int openURL(talvorinctl::Arguments arguments) {
  if (arguments.size() != 1) return fail(kUsage, "usage: talvorinctl open URL");
  const std::string& text = arguments[0];
  if (!NSURL::URLWithString(text)) return fail(kUsage, "not an absolute URL: " + text);

  const auto socketPath = control::defaultSocketPath();
  if (!socketPath) return fail(kFailure, "no private runtime directory to find Talvorin in");
  const auto result =
      ControlClient(*socketPath).send(std::string(control::kOpenCommandName) + " " + text);
  switch (result.status) {
    case ControlClient::Status::replied:
      if (result.reply == "ok") return kSuccess;
      return fail(kFailure,
                  result.reply.starts_with("error ") ? result.reply.substr(6) : result.reply);
    case ControlClient::Status::notRunning:
      return fail(kFailure, "Talvorin is not running");
    case ControlClient::Status::invalidRequest:
      return fail(kUsage, "the URL cannot be sent as one line");
    case ControlClient::Status::noReply:
      return fail(kFailure, "Talvorin did not answer");
    case ControlClient::Status::wrongPeer:
      return fail(kFailure, "the control socket belongs to another user; not sending");
  }
  return kFailure;
}

}  // namespace

const talvorinctl::Command kOpenCommand = {
    "open",
    "open URL        hand the URL to the running Talvorin, as opening it with the app would",
    openURL,
};
