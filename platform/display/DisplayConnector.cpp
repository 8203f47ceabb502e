// Chooses the display when the application starts: the desktop when one can be opened, else
// headless. TALVORIN_HEADLESS=1 asks for headless even on a desktop (tests, servers).
#include <cstdlib>
#include <string_view>

#include "platform/display/Display.h"
#include "platform/display/GtkDisplay.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/foundation/LoadOrder.h"

namespace display {
namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

std::unique_ptr<Display> connectToDesktopOrNone() {
  const char* headless = std::getenv("TALVORIN_HEADLESS");
  if (headless != nullptr && std::string_view(headless) == "1") {
    return std::make_unique<HeadlessDisplay>();
  }
  if (isSet("WAYLAND_DISPLAY") || isSet("DISPLAY")) {
    if (auto desktop = GtkDisplay::open()) return desktop;
  }
  return std::make_unique<HeadlessDisplay>();
}

}  // namespace

TALVORIN_AT_LOAD(TALVORIN_LOAD_CLASSES, registerDesktopDisplayConnector) {
  registerDisplayConnector(connectToDesktopOrNone);
}

}  // namespace display
