/*
 * Parses the drop command line into the absolute paths of existing regular files and an optional
 * numeric tag, packs them with uikit::dropRequest and sends the request through
 * askRunningInstance, whose status becomes the exit status; fail and the status constants come
 * from RunningInstance.h.
 */
#include "tools/talvorinctl/DropCommand.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIDropControlCommand.h"
#include "tools/talvorinctl/RunningInstance.h"

namespace {

using namespace talvorinctl;

constexpr const char* kUsageText = "usage: talvorinctl drop [--tag N] FILE...";

int dropFile(talvorinctl::Arguments arguments) {
  std::optional<long> tag;
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--tag") {
      // A trailing "--tag" with no value is a usage error; when "--tag" appears twice, the later
      // value wins.
      if (i + 1 >= arguments.size()) return fail(kUsage, kUsageText);
      try {
        std::size_t used = 0;
        tag = std::stol(arguments[i + 1], &used);
        // std::stol stops at the first non-digit, so "12x" uses 2 of 3 characters and is refused;
        // a value too large or with no digits throws and is refused below.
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
  const auto request = uikit::dropRequest(paths, tag);
  if (!request) return fail(kUsage, "a file name that is not UTF-8 cannot be sent");
  return askRunningInstance(*request, "the paths").status;
}

}  // namespace

const talvorinctl::Command kDropCommand = {
    "drop",
    "drop [--tag N] FILE...  drop the files, as one drag, on the running Talvorin's drop view "
    "(the first, or the one with that tag)",
    dropFile,
};
