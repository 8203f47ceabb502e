#pragma once

#include "tools/talvorinctl/Command.h"

// "talvorinctl windows": prints the running instance's windows, one line each, in the order they
// were made: frame, level, key, hidden, alpha and scene. Exit status 0, 1 when the instance is not
// running or answers something else, 2 for a bad command line.
extern const talvorinctl::Command kWindowsCommand;
