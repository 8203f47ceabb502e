#pragma once

#include <glib.h>

#include <atomic>

#include "platform/dispatch/MainQueue.h"

namespace display {

// Serves the main queue from GLib's default main context, so that a toolkit's events and the
// queue's tasks take turns on the main thread in one loop. Its source is ready when a task is, and
// lets the loop sleep until the next delayed task is due or a task is submitted (which wakes the
// context): an idle application uses no CPU.
//
// Main thread only, except wake() and stop(), which the queue calls from any thread.
class GLibMainQueueDriver final : public dispatch::MainQueue::Driver {
 public:
  explicit GLibMainQueueDriver(dispatch::MainQueue& queue);
  // Removes the source and gives the queue back its own run loop.
  ~GLibMainQueueDriver() override;
  GLibMainQueueDriver(const GLibMainQueueDriver&) = delete;
  GLibMainQueueDriver& operator=(const GLibMainQueueDriver&) = delete;

  // Runs the default main context until stop() (also one that came before run()).
  void run();

  void wake() override;
  void stop() override;

 private:
  dispatch::MainQueue& queue_;
  GMainContext* context_;
  GSource* source_;
  std::atomic<bool> stopRequested_{false};
};

}  // namespace display
