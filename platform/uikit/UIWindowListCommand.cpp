/*
 * Builds the "windows" control command. describeWindows walks UIWindow::allWindows in creation
 * order and turns each window's frame, level, key and hidden state, alpha and scene state into one
 * JSON object. makeWindowsCommand prefixes that text with "ok ".
 */
#include "platform/uikit/UIWindowListCommand.h"

#include <nlohmann/json.hpp>

#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowScene.h"

namespace uikit {
namespace {

// A window whose scene is unset or already released maps to JSON null, as does any state not named
// below.
nlohmann::json sceneName(const std::shared_ptr<UIWindowScene>& scene) {
  if (!scene) return nullptr;
  switch (scene->activationState()) {
    case UISceneActivationState::unattached:
      return "unattached";
    case UISceneActivationState::foregroundActive:
      return "foregroundActive";
    case UISceneActivationState::foregroundInactive:
      return "foregroundInactive";
    case UISceneActivationState::background:
      return "background";
  }
  return nullptr;
}

}  // namespace

std::string describeWindows() {
  auto windows = nlohmann::json::array();
  for (const auto& window : UIWindow::allWindows()) {
    const CGRect frame = window->frame();
    windows.push_back({
        {"frame", {frame.origin.x, frame.origin.y, frame.size.width, frame.size.height}},
        {"level", window->windowLevel()},
        {"key", window->isKeyWindow()},
        {"hidden", window->isHidden()},
        {"alpha", window->alpha()},
        {"scene", sceneName(window->windowScene())},
    });
  }
  return windows.dump();
}

ControlCommandTable::Handler makeWindowsCommand() {
  return [](const std::string& argument) -> std::string {
    // Any argument text, even one space, fails the command rather than being ignored.
    if (!argument.empty()) return "error windows takes no argument";
    return "ok " + describeWindows();
  };
}

}  // namespace uikit
