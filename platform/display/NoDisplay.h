#pragma once

#include "platform/display/Display.h"

namespace display {

// Shows nothing: scenes get no windows, nothing is drawn, and the main queue serves itself, as on a
// machine without a screen. The process's display until another is installed; the headless backend
// builds on it.
class NoDisplay : public Display {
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

}  // namespace display
