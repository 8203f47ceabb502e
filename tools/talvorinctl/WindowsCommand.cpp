/*
 * Asks the running instance for its window list, parses the reply text as a JSON array and prints
 * one numbered line per window. Any missing field, or any field of the wrong type, makes the
 * command fail with status 1, though lines printed before the bad entry stay on the output.
 */
#include "tools/talvorinctl/WindowsCommand.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

#include "platform/foundation/Console.h"
#include "platform/uikit/UIWindowListCommand.h"
#include "tools/talvorinctl/RunningInstance.h"

namespace {

using namespace talvorinctl;

std::string number(const nlohmann::json& value) {
  std::ostringstream text;
  // Default stream formatting keeps six significant digits, so 1024.5 prints as "1024.5" and one
  // third as "0.333333"; a non-number throws nlohmann's type_error, caught in listWindows.
  text << value.get<double>();
  return text.str();
}

std::string describe(std::size_t index, const nlohmann::json& window) {
  const auto& frame = window.at("frame");
  std::string line = "window " + std::to_string(index) + ": frame (" + number(frame.at(0)) + ", " +
                     number(frame.at(1)) + ", " + number(frame.at(2)) + ", " + number(frame.at(3)) +
                     ")";
  line += " level " + number(window.at("level"));
  line += window.at("key").get<bool>() ? " key" : " not-key";
  line += window.at("hidden").get<bool>() ? " hidden" : " visible";
  line += " alpha " + number(window.at("alpha"));
  const auto& scene = window.at("scene");
  // A scene that is not a string, such as null, prints as "none".
  line += " scene " + (scene.is_string() ? scene.get<std::string>() : std::string("none"));
  return line;
}

int listWindows(talvorinctl::Arguments arguments) {
  if (!arguments.empty()) return fail(kUsage, "usage: talvorinctl windows");
  const auto reply = askRunningInstance(uikit::kWindowsCommandName, "the request");
  if (!reply.text) return reply.status;
  // With exceptions turned off, a parse error gives a discarded value, which is not an array and
  // so is reported just below.
  const auto windows = nlohmann::json::parse(*reply.text, nullptr, false);
  if (!windows.is_array()) return fail(kFailure, "Talvorin answered something unreadable");
  try {
    for (std::size_t i = 0; i < windows.size(); ++i) {
      console::writeLine(console::Stream::standardOutput, describe(i + 1, windows[i]));
    }
  } catch (const nlohmann::json::exception&) {
    return fail(kFailure, "Talvorin answered something unreadable");
  }
  if (windows.empty()) console::writeLine(console::Stream::standardOutput, "no windows");
  return kSuccess;
}

}  // namespace

const talvorinctl::Command kWindowsCommand = {
    "windows",
    "windows         list the running Talvorin's windows (frame, level, key, hidden, alpha, scene)",
    listWindows,
};
