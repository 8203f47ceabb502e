#include "platform/display/Display.h"

#include <atomic>

namespace display {
namespace {

// Shows nothing: the layers above run as they would on a machine without a screen.
class NoDisplay final : public Display {
 public:
  bool isShownToAPerson() const override { return false; }
  std::optional<CGSize> mainScreenSize() const override { return std::nullopt; }
  void sceneDidConnect(const std::shared_ptr<UIWindowScene>&) override {}
  void sceneDidDisconnect(const UIWindowScene&) override {}
  void sceneSizeRestrictionsDidChange(const UIWindowScene&) override {}
  void setNeedsDisplay() override {}
  void animateUntil(dispatch::TimePoint) override {}
  unsigned addFrameTickObserver(FrameTick) override { return 0; }
  void removeFrameTickObserver(unsigned) override {}
  void addControlCommands(ControlCommandTable&) override {}
  void runMainLoop(dispatch::MainQueue& queue) override { queue.run(); }
};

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
  return display;
}

void registerDisplayConnector(DisplayConnector connector) {
  gConnector.store(connector, std::memory_order_release);
}

std::unique_ptr<Display> connectDisplay() {
  DisplayConnector connector = gConnector.load(std::memory_order_acquire);
  return connector != nullptr ? connector() : nullptr;
}

}  // namespace display
