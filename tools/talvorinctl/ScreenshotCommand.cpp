/*
 * Resolves the one FILE argument to an absolute path and asks the running instance to write its
 * window there; the file itself is not opened or checked here.
 */
#include "tools/talvorinctl/ScreenshotCommand.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/display/ScreenshotCommand.h"
#include "tools/talvorinctl/RunningInstance.h"

namespace {

using namespace talvorinctl;

int takeScreenshot(Arguments arguments) {
  if (arguments.size() != 1 || arguments[0].empty()) {
    return fail(kUsage, "usage: talvorinctl screenshot FILE.png");
  }
  // The running instance has its own working directory: it is handed an absolute path.
  std::error_code error;
  const auto path = std::filesystem::absolute(arguments[0], error);
  if (error) return fail(kFailure, "cannot resolve " + arguments[0] + ": " + error.message());
  const auto reply = askRunningInstance(
      std::string(display::kScreenshotCommandName) + " " + path.string(), "the path");
  // Success needs reply text, which askRunningInstance gives only for an "ok" reply; otherwise its
  // status, already reported, is the exit status.
  return reply.text ? kSuccess : reply.status;
}

}  // namespace

const talvorinctl::Command kScreenshotCommand = {
    "screenshot",
    "screenshot FILE.png  write the running Talvorin's window, as drawn, to a PNG file",
    takeScreenshot,
};
