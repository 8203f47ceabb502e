/*
 * Checks that the single argument parses with NSURL::URLWithString, then sends the open command
 * name, a space and the text as one control line to the running instance; the status that
 * askRunningInstance answers is the exit status.
 */
#include "tools/talvorinctl/OpenCommand.h"

#include <string>

#include "platform/foundation/NSURL.h"
#include "platform/system/ControlOpenCommand.h"
#include "tools/talvorinctl/RunningInstance.h"

namespace {

using namespace talvorinctl;

int openURL(Arguments arguments) {
  if (arguments.size() != 1) return fail(kUsage, "usage: talvorinctl open URL");
  const std::string& text = arguments[0];
  if (!NSURL::URLWithString(text)) return fail(kUsage, "not an absolute URL: " + text);
  return askRunningInstance(std::string(control::kOpenCommandName) + " " + text, "the URL").status;
}

}  // namespace

const talvorinctl::Command kOpenCommand = {
    "open",
    "open URL        hand the URL to the running Talvorin, as opening it with the app would",
    openURL,
};
