#pragma once

#include "tools/talvorinctl/Command.h"

namespace talvorinctl {

// "talvorinctl widget": reads what the application's widget reads, the payload in the app-group
// store and the widget centre's reload count, and prints them.
extern const Command kWidgetCommand;

}  // namespace talvorinctl
