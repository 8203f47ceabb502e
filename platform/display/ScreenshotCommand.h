#pragma once

#include <optional>
#include <string>

#include "platform/system/ControlCommandTable.h"

// The control-socket command "screenshot <path>": writes the application's main scene, as its
// window is drawn now, to the PNG file at the absolute path (replacing it). Answers "ok" or
// "error <reason>". Main queue; the same with either display backend (headless draws offscreen).
namespace display {

inline constexpr const char* kScreenshotCommandName = "screenshot";

ControlCommandTable::Handler makeScreenshotCommand();

// Draws the main scene at its size (its window's on a display, its screen's headless) and writes
// it as PNG; the reason it could not, or none.
std::optional<std::string> writeMainSceneScreenshot(const std::string& path);

}  // namespace display
