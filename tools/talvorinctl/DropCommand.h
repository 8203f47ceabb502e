#pragma once

#include "tools/talvorinctl/Command.h"

// "talvorinctl drop FILE": drops the file on the running instance's drop view, as dragging it
// there from a file manager would. Exit status 0 when the drop was made, 1 when the instance is
// not running or refused it, 2 for a bad command line.
extern const talvorinctl::Command kDropCommand;
