#pragma once

#include <span>
#include <string>

// One subcommand of talvorinctl, the hand of the operating system for a person at a terminal.
// Each subcommand lives in its own file and is listed in main.cpp.
namespace talvorinctl {

using Arguments = std::span<const std::string>;

struct Command {
  const char* name;   // the first word on the command line
  const char* usage;  // one line, shown by "talvorinctl help"
  // Runs with the words after the name; answers the process's exit status.
  int (*run)(Arguments arguments);
};

}  // namespace talvorinctl
