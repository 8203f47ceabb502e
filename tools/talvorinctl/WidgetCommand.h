#pragma once

#include <functional>

#include "tools/talvorinctl/Command.h"

namespace talvorinctl {

// "talvorinctl widget": reads what the application's widget reads, the payload in the app-group
// store and the widget centre's reload count, and prints them, creating nothing (no store, no
// directory) where there is none yet. With "--watch" it prints them again each time the
// application asks for its widgets to be reloaded, until it is interrupted. With "--json" each
// print is one JSON line: {"appGroup", "payload" (null when there is none), "reloads",
// "lastReload" (null before the first)}.
extern const Command kWidgetCommand;

// The watch loop: prints, then prints again after each reload while keepWatching() answers true
// (asked after every change and at least twice a second). Answers the exit status.
int watchWidget(const std::function<bool()>& keepWatching, bool asJson = false);

}  // namespace talvorinctl
