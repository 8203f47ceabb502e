#include "tools/talvorinctl/WindowsCommand.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

#include "platform/foundation/Console.h"
#include "platform/system/ControlClient.h"
#include "platform/system/ControlProtocol.h"
#include "platform/uikit/UIWindowListCommand.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

int fail(int status, const std::string& message) {
  console::writeLine(console::Stream::standardError, "talvorinctl: " + message);
  return status;
}

std::string number(const nlohmann::json& value) {
  std::ostringstream text;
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
  line += " scene " + (scene.is_string() ? scene.get<std::string>() : std::string("none"));
  return line;
}

int listWindows(talvorinctl::Arguments arguments) {
  if (!arguments.empty()) return fail(kUsage, "usage: talvorinctl windows");
  const auto socketPath = control::defaultSocketPath();
  if (!socketPath) return fail(kFailure, "no private runtime directory to find Talvorin in");
  const auto result = ControlClient(*socketPath).send(uikit::kWindowsCommandName);
  switch (result.status) {
    case ControlClient::Status::replied:
      break;
    case ControlClient::Status::notRunning:
      return fail(kFailure, "Talvorin is not running");
    case ControlClient::Status::invalidRequest:
    case ControlClient::Status::noReply:
      return fail(kFailure, "Talvorin did not answer");
    case ControlClient::Status::wrongPeer:
      return fail(kFailure, "the control socket belongs to another user; not sending");
  }
  if (!result.reply.starts_with("ok ")) return fail(kFailure, result.reply);
  const auto windows = nlohmann::json::parse(result.reply.substr(3), nullptr, false);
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
