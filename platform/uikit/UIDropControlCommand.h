#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/ControlCommandTable.h"
#include "platform/uikit/UIView.h"

// The control-socket command "drop <json>", with {"paths": [absolute paths...], "tag": n}: drags
// the files, as one drag, over a view of the key window that takes drops (the first one, depth
// first in subview order, or the one with that tag) and releases them there, as a person dropping
// the files on the application would. Answers "ok" once the drag is queued; "error ..." when the
// request is not of that form, a path is not absolute or not a readable file, or no view takes
// drops. Main queue.
namespace uikit {

inline constexpr const char* kDropCommandName = "drop";

ControlCommandTable::Handler makeDropCommand();

// The first view in the tree that has a drop interaction (and the tag, when one is given), or none.
std::shared_ptr<UIView> firstDropTarget(const std::shared_ptr<UIView>& root,
                                        std::optional<long> tag = std::nullopt);

// The request's text for the files (and the view's tag); none when a path is not valid UTF-8 and
// cannot travel in the request.
std::optional<std::string> dropRequest(const std::vector<std::string>& absolutePaths,
                                       std::optional<long> tag);

}  // namespace uikit
