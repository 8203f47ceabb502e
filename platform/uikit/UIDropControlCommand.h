#pragma once

#include <memory>

#include "platform/system/ControlCommandTable.h"
#include "platform/uikit/UIView.h"

// The control-socket command "drop <absolute path>": drags the file over the first view of the
// key window that takes drops (depth first, in subview order) and releases it there, as a person
// dropping the file on the application would. Answers "ok" once the drag is queued; "error ..."
// when the path is not absolute or not a readable file, or no view takes drops. Main queue.
namespace uikit {

inline constexpr const char* kDropCommandName = "drop";

ControlCommandTable::Handler makeDropCommand();

// The first view in the tree that has a drop interaction, or none.
std::shared_ptr<UIView> firstDropTarget(const std::shared_ptr<UIView>& root);

}  // namespace uikit
