#pragma once

#include "tools/talvorinctl/Command.h"

// "talvorinctl screenshot FILE.png": the running instance writes its window, as drawn, to the PNG
// file (relative paths are taken from the current directory). Exit status 0, 1 when the instance
// is not running or cannot write the file (its reason is printed), 2 for a bad command line.
extern const talvorinctl::Command kScreenshotCommand;
