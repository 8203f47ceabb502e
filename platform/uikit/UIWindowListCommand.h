#pragma once

#include <string>

#include "platform/system/ControlCommandTable.h"

// The control-socket command "windows": the application's live windows, so that a person can see
// the headless interface (the splash overlay come and go, the main window key). Answers
// "ok <json>" with one array of windows in the order they were made, each
// {"frame": [x, y, width, height], "level": n, "key": bool, "hidden": bool, "alpha": n,
//  "scene": "foregroundActive" | ... | null}. Main queue.
namespace uikit {

inline constexpr const char* kWindowsCommandName = "windows";

ControlCommandTable::Handler makeWindowsCommand();

// The JSON text of the live windows (see above).
std::string describeWindows();

}  // namespace uikit
