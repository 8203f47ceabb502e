#include "tools/talvorinctl/DropCommand.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/system/ControlClient.h"
#include "platform/system/ControlProtocol.h"
#include "platform/uikit/UIDropControlCommand.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;
constexpr const char* kUsageText = "usage: talvorinctl drop [--tag N] FILE...";

int fail(int status, const std::string& message) {
  console::writeLine(console::Stream::standardError, "talvorinctl: " + message);
  return status;
}

int dropFile(talvorinctl::Arguments arguments) {
  std::optional<long> tag;
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--tag") {
      if (i + 1 >= arguments.size()) return fail(kUsage, kUsageText);
      try {
        std::size_t used = 0;
        tag = std::stol(arguments[i + 1], &used);
        if (used != arguments[i + 1].size()) return fail(kUsage, "not a tag: " + arguments[i + 1]);
      } catch (const std::exception&) {
        return fail(kUsage, "not a tag: " + arguments[i + 1]);
      }
      ++i;
      continue;
    }
    std::error_code error;
    // The running instance has a working directory of its own: it gets absolute paths.
    const auto path = std::filesystem::absolute(arguments[i], error);
    if (error || !std::filesystem::is_regular_file(path, error)) {
      return fail(kUsage, "not a file: " + arguments[i]);
    }
    paths.push_back(path.string());
  }
  if (paths.empty()) return fail(kUsage, kUsageText);
  const auto socketPath = control::defaultSocketPath();
  if (!socketPath) return fail(kFailure, "no private runtime directory to find Talvorin in");
  const auto request = uikit::dropRequest(paths, tag);
  if (!request) return fail(kUsage, "a file name that is not UTF-8 cannot be sent");
  const auto result = ControlClient(*socketPath).send(*request);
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
    "drop [--tag N] FILE...  drop the files, as one drag, on the running Talvorin's drop view "
    "(the first, or the one with that tag)",
    dropFile,
};
