#pragma once

#include "tools/talvorinctl/Command.h"

// "talvorinctl drop [--tag N] FILE...": drops the files, as one drag, on the running instance's
// drop view (the first, or the one with the tag), as dragging them there from a file manager would.
// Exit status 0 when the drop was made, 1 when the instance is not running or refused it, 2 for a
// bad command line.
extern const talvorinctl::Command kDropCommand;
