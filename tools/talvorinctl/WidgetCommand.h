#pragma once

#include <functional>

#include "tools/talvorinctl/Command.h"

namespace talvorinctl {

// "talvorinctl widget": reads what the application's widget reads, the payload in the app-group
// store and the widget centre's reload count, and prints them. With "--watch" it prints them again
// each time the application asks for its widgets to be reloaded, until it is interrupted.
extern const Command kWidgetCommand;

// The watch loop: prints, then prints again after each reload while keepWatching() answers true
// (asked after every change and at least twice a second). Answers the exit status.
int watchWidget(const std::function<bool()>& keepWatching);

}  // namespace talvorinctl
