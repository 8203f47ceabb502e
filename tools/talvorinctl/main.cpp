// talvorinctl: the operating system's hand for a person at a terminal. Each subcommand lives in
// its own file; this table lists them, in the order "help" shows them.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Console.h"
#include "tools/talvorinctl/Command.h"
#include "tools/talvorinctl/DropCommand.h"
#include "tools/talvorinctl/MicCommand.h"
#include "tools/talvorinctl/OpenCommand.h"
#include "tools/talvorinctl/ScreenshotCommand.h"
#include "tools/talvorinctl/WidgetCommand.h"
#include "tools/talvorinctl/WindowsCommand.h"

namespace {

// Same value as talvorinctl::kUsage, the exit status for a bad command line.
constexpr int kUsage = 2;

int help(talvorinctl::Arguments arguments);

const talvorinctl::Command kHelpCommand = {
    "help",
    "help            list the commands",
    help,
};

// The order here is the order help prints; main takes the first entry whose name equals the first
// word exactly, so a later entry with the same name would never run.
const talvorinctl::Command* const kCommands[] = {
    &kHelpCommand,
    &kOpenCommand,
    &kDropCommand,
    &kMicCommand,
    &talvorinctl::kWidgetCommand,
    &kWindowsCommand,
    &kScreenshotCommand,
};

void out(const std::string& line) { console::writeLine(console::Stream::standardOutput, line); }
void err(const std::string& line) { console::writeLine(console::Stream::standardError, line); }

int help(talvorinctl::Arguments) {
  out("usage: talvorinctl COMMAND [ARGUMENTS]");
  for (const talvorinctl::Command* command : kCommands) out(std::string("  ") + command->usage);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Skips argv[0], the program name, when argc is positive; with argc zero the range is empty and
  // the usage message follows.
  const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (words.empty()) {
    err("usage: talvorinctl COMMAND [ARGUMENTS]; \"talvorinctl help\" lists the commands");
    return kUsage;
  }
  const std::string_view name = words.front();
  // "--help" and "-h" are recognised only as the first word, and any words after them are ignored.
  if (name == "--help" || name == "-h") return help({});
  for (const talvorinctl::Command* command : kCommands) {
    if (name == command->name) {
      // The span views words, which lives until main returns, and leaves out the command name.
      return command->run(std::span<const std::string>(words).subspan(1));
    }
  }
  err("talvorinctl: unknown command \"" + std::string(name) +
      "\"; \"talvorinctl help\" lists the commands");
  return kUsage;
}
