/*
 * Tracks the process's current display. A static NoDisplay stands in whenever none is installed,
 * gInstalled owns the installed display, and a registered connector function makes new displays on
 * request.
 */
#include "platform/display/Display.h"

#include <atomic>

#include "platform/display/NoDisplay.h"

namespace display {
namespace {

NoDisplay gNoDisplay;
// Read from any thread (the main screen's size); written at start-up only.
std::atomic<Display*> gCurrent{&gNoDisplay};
std::unique_ptr<Display> gInstalled;
std::atomic<DisplayConnector> gConnector{nullptr};

}  // namespace

Display& currentDisplay() { return *gCurrent.load(std::memory_order_acquire); }

std::unique_ptr<Display> installDisplay(std::unique_ptr<Display> display) {
  gCurrent.store(display ? display.get() : &gNoDisplay, std::memory_order_release);
  std::swap(gInstalled, display);
  // Hands the previously installed display, or null, back to the caller, who decides when it is
  // destroyed.
  return display;
}

void registerDisplayConnector(DisplayConnector connector) {
  gConnector.store(connector, std::memory_order_release);
}

std::unique_ptr<Display> connectDisplay() {
  DisplayConnector connector = gConnector.load(std::memory_order_acquire);
  // Without a registered connector this yields null.
  return connector != nullptr ? connector() : nullptr;
}

}  // namespace display
