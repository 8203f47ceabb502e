#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/display/Prompt.h"
#include "platform/uikit/CGGeometry.h"

class ControlCommandTable;
class UIWindowScene;

namespace display {

// What shows the application's scenes to a person: a desktop (GTK 4) or nothing at all
// (headless, where scenes are drawn only offscreen, on request). The UIKit classes tell the one
// display of the process what changed; nothing above platform/ knows which backend runs.
//
// Threads: mainScreenSize() from any thread; everything else on the main thread.
//
// Backends are expected to grow here, not in the UIKit classes: drops from other applications
// arrive through a backend and are handed to the scene's drop interactions, and modal prompts
// (the microphone question) are put up over a scene's window by its backend.
class Display {
 public:
  virtual ~Display() = default;

  // False for the headless backend: nothing is shown, the main queue serves itself.
  virtual bool isShownToAPerson() const = 0;

  // The logical size, in points, of the monitor the application's window opens on; none without a
  // monitor. Fixed once the display is connected.
  virtual std::optional<CGSize> mainScreenSize() const = 0;

  // A scene connected: it gets its own top-level window (its windows are layers of it).
  virtual void sceneDidConnect(const std::shared_ptr<UIWindowScene>& scene) = 0;
  // A scene went: its top-level window goes too.
  virtual void sceneDidDisconnect(const UIWindowScene& scene) = 0;
  // The scene's size restrictions changed: the top-level window follows them.
  virtual void sceneSizeRestrictionsDidChange(const UIWindowScene& scene) = 0;
  // Something drawn changed: draw again on the next frame (coalesced).
  virtual void setNeedsDisplay() = 0;
  // Drawn values are moving until the time on the dispatch clock: draw every frame until then.
  virtual void animateUntil(dispatch::TimePoint end) = 0;

  // Called on the main thread once per frame that the display draws, with the frame's time on the
  // dispatch clock (what requestAnimationFrame waits for). The headless backend draws no frames.
  using FrameTick = std::function<void(dispatch::TimePoint frameTime)>;
  // Answers an identifier for removeFrameTickObserver; the observer stays until removed.
  virtual unsigned addFrameTickObserver(FrameTick tick) = 0;
  virtual void removeFrameTickObserver(unsigned identifier) = 0;

  // Puts up a modal prompt over the application's window, for the person to answer; the handler
  // hears how it went down. None when this display cannot ask a person (nothing is shown then).
  virtual std::unique_ptr<Prompt> presentPrompt(const PromptContent&, PromptHandler) {
    return nullptr;
  }

  // Adds the control-socket commands the display answers (the screenshot).
  virtual void addControlCommands(ControlCommandTable& commands) = 0;

  // Serves the main queue (and the display's own events) on the main thread until the queue is
  // stopped or the person closes the application's last window.
  virtual void runMainLoop(dispatch::MainQueue& queue) = 0;
};

// The process's display. Until one is installed: a display that shows nothing, draws nothing and
// serves the main queue with its own run loop (what tests of the layers above see).
Display& currentDisplay();

// Makes the display the process's display (main thread, at start-up, before other threads run);
// none puts back the one that shows nothing. Answers the former one.
std::unique_ptr<Display> installDisplay(std::unique_ptr<Display> display);

// Chooses and connects the display for this process: the function that a display library
// registers at load time, else the one that shows nothing.
using DisplayConnector = std::unique_ptr<Display> (*)();
void registerDisplayConnector(DisplayConnector connector);
std::unique_ptr<Display> connectDisplay();

}  // namespace display
