#pragma once

#include "tools/talvorinctl/Command.h"

// "talvorinctl open URL": hands the URL to the running instance, as opening it with the
// application would. Exit status 0 when the instance took it, 1 when it is not running or
// refused it, 2 for a bad command line.
extern const talvorinctl::Command kOpenCommand;
