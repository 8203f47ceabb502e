#include "platform/uikit/UIDropControlCommand.h"

#include <filesystem>

#include "platform/uikit/UIDropInteraction.h"
#include "platform/uikit/UIDropSimulator.h"
#include "platform/uikit/UIWindow.h"

namespace uikit {

std::shared_ptr<UIView> firstDropTarget(const std::shared_ptr<UIView>& root) {
  if (!root) return nullptr;
  for (const auto& interaction : root->interactions()) {
    if (std::dynamic_pointer_cast<UIDropInteraction>(interaction)) return root;
  }
  for (const auto& child : root->subviews()) {
    if (auto target = firstDropTarget(child)) return target;
  }
  return nullptr;
}

ControlCommandTable::Handler makeDropCommand() {
  return [](const std::string& argument) -> std::string {
    if (argument.empty() || !std::filesystem::path(argument).is_absolute()) {
      return "error drop needs an absolute path";
    }
    auto target = firstDropTarget(UIWindow::keyWindow());
    if (!target) return "error no view takes drops";
    auto session = UIDropSimulator::sessionWithFiles({argument});
    if (!session) return "error not a readable file";
    UIDropSimulator::simulate(target, session);
    return "ok";
  };
}

}  // namespace uikit
