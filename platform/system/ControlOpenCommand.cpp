/*
 * Builds the open handler, which checks its argument, parses it as a URL and turns openURL's
 * answer into a reply line.
 */
#include "platform/system/ControlOpenCommand.h"

namespace control {

ControlCommandTable::Handler makeOpenCommand(
    std::function<bool(const std::shared_ptr<NSURL>& url)> openURL) {
  return [openURL = std::move(openURL)](const std::string& argument) -> std::string {
    if (argument.empty()) return "error open needs a URL";
    auto url = NSURL::URLWithString(argument);
    if (!url) return "error not a URL";
    return openURL(url) ? "ok" : "error not handled";
  };
}

}  // namespace control
