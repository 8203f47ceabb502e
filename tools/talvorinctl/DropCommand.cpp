#include "tools/talvorinctl/DropCommand.h"

#include <filesystem>
#include <string>

#include "platform/foundation/Console.h"
#include "platform/system/ControlClient.h"
#include "platform/system/ControlProtocol.h"
#include "platform/uikit/UIDropControlCommand.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

int fail(int status, const std::string& message) {
  console::writeLine(console::Stream::standardError, "talvorinctl: " + message);
  return status;
}

int dropFile(talvorinctl::Arguments arguments) {
  if (arguments.size() != 1) return fail(kUsage, "usage: talvorinctl drop FILE");
  std::error_code error;
  // The running instance has a working directory of its own: it gets the absolute path.
  const auto path = std::filesystem::absolute(arguments[0], error);
  if (error || !std::filesystem::is_regular_file(path, error)) {
    return fail(kUsage, "not a file: " + arguments[0]);
  }
  const auto socketPath = control::defaultSocketPath();
  if (!socketPath) return fail(kFailure, "no private runtime directory to find Talvorin in");
  const auto result =
      ControlClient(*socketPath).send(std::string(uikit::kDropCommandName) + " " + path.string());
  switch (result.status) {
    case ControlClient::Status::replied:
      if (result.reply == "ok") return kSuccess;
      return fail(kFailure,
                  result.reply.starts_with("error ") ? result.reply.substr(6) : result.reply);
    case ControlClient::Status::notRunning:
      return fail(kFailure, "Talvorin is not running");
    case ControlClient::Status::invalidRequest:
      return fail(kUsage, "the path cannot be sent as one line");
    case ControlClient::Status::noReply:
      return fail(kFailure, "Talvorin did not answer");
    case ControlClient::Status::wrongPeer:
      return fail(kFailure, "the control socket belongs to another user; not sending");
  }
  return kFailure;
}

}  // namespace

const talvorinctl::Command kDropCommand = {
    "drop",
    "drop FILE       drop the file on the running Talvorin's drop view",
    dropFile,
};
