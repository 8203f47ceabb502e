/*
 * Serves the drop command and builds its request text. The handler parses the JSON argument,
 * checks the paths and the optional tag, then finds a target under the key window with
 * firstDropTarget. It then builds a file session and queues the simulated drag. Each failed check
 * returns a one-line error before anything is queued.
 */
#include "platform/uikit/UIDropControlCommand.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <vector>

#include "platform/uikit/UIDropInteraction.h"
#include "platform/uikit/UIDropSimulator.h"
#include "platform/uikit/UIWindow.h"

namespace uikit {

std::shared_ptr<UIView> firstDropTarget(const std::shared_ptr<UIView>& root,
                                        std::optional<long> tag) {
  // Depth first, a view before its subviews and subviews in order, with a stack of its own: the
  // tree may be as deep as the JavaScript application makes it.
  std::vector<std::shared_ptr<UIView>> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    std::shared_ptr<UIView> view = std::move(pending.back());
    pending.pop_back();
    // With no tag every view qualifies; with one, only views whose tag matches, though the search
    // still goes on into the subviews of a view that does not match.
    if (!tag || view->tag() == *tag) {
      for (const auto& interaction : view->interactions()) {
        if (std::dynamic_pointer_cast<UIDropInteraction>(interaction)) return view;
      }
    }
    // Pushing the subviews in reverse leaves the first one on top of the stack: for root A with
    // subviews B and C, the order is A, B, B's subviews, then C.
    pending.insert(pending.end(), view->subviews().rbegin(), view->subviews().rend());
  }
  return nullptr;
}

std::optional<std::string> dropRequest(const std::vector<std::string>& absolutePaths,
                                       std::optional<long> tag) {
  nlohmann::json request = {{"paths", absolutePaths}};
  if (tag) request["tag"] = *tag;
  // dump throws when a string is not valid UTF-8, and that case yields none.
  try {
    return std::string(kDropCommandName) + " " + request.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

ControlCommandTable::Handler makeDropCommand() {
  return [](const std::string& argument) -> std::string {
    // Parsing without exceptions gives a discarded value on bad text, which fails the is_object
    // check below.
    const auto request = nlohmann::json::parse(argument, nullptr, /*allow_exceptions=*/false);
    if (!request.is_object() || !request.contains("paths") || !request["paths"].is_array() ||
        request["paths"].empty()) {
      return "error drop needs {\"paths\": [...]}";
    }
    std::vector<std::string> paths;
    for (const auto& path : request["paths"]) {
      if (!path.is_string() || !std::filesystem::path(path.get<std::string>()).is_absolute()) {
        return "error drop needs absolute paths";
      }
      paths.push_back(path.get<std::string>());
    }
    std::optional<long> tag;
    if (request.contains("tag")) {
      if (!request["tag"].is_number_integer()) return "error a tag is a whole number";
      tag = request["tag"].get<long>();
    }
    auto target = firstDropTarget(UIWindow::keyWindow(), tag);
    if (!target)
      return tag ? "error no view with that tag takes drops" : "error no view takes drops";
    // Readability is checked only once a target is found, so a missing target is reported first.
    auto session = UIDropSimulator::sessionWithFiles(paths);
    if (!session) return "error not a readable file";
    UIDropSimulator::simulate(target, session);
    return "ok";
  };
}

}  // namespace uikit
