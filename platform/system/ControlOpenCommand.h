#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/NSURL.h"
#include "platform/system/ControlCommandTable.h"

// The "open <url>" command: a second invocation of the application hands the running instance
// the URL it was opened with. The argument must be an absolute URL; openURL receives it on the
// handler queue and answers whether it was handled ("ok", else "error not handled").
namespace control {

inline constexpr const char* kOpenCommandName = "open";

ControlCommandTable::Handler makeOpenCommand(
    std::function<bool(const std::shared_ptr<NSURL>& url)> openURL);

}  // namespace control
