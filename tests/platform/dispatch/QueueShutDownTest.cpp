// The end of a queue at the end of the process: what runs finishes, what waits is dropped, what
// comes later is refused, the threads end, and nobody is left waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/dispatch/ConcurrentQueue.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/SerialQueue.h"
#include "tests/support/TaskEnvironment.h"

namespace {

struct QueueKind {
  const char* name;
  std::function<std::shared_ptr<dispatch::DispatchQueue>()> make;
  std::function<void(dispatch::DispatchQueue&)> shutDown;
};

const QueueKind kQueueKinds[] = {
    {"serial queue", [] { return std::make_shared<dispatch::SerialQueue>("test.shutdown.serial"); },
     [](dispatch::DispatchQueue& queue) { static_cast<dispatch::SerialQueue&>(queue).shutDown(); }},
    // One worker, so that the tasks behind the running one are certain to be waiting.
    {"concurrent queue",
     [] { return std::make_shared<dispatch::ConcurrentQueue>("test.shutdown.concurrent", 1); },
     [](dispatch::DispatchQueue& queue) {
       static_cast<dispatch::ConcurrentQueue&>(queue).shutDown();
     }},
};

class QueueShutDownTest : public ::testing::Test {
 protected:
  talvorin::test::TaskEnvironment env;
};

// The running task waits for the main thread (as a module that shows a window does): shutting the
// queue down from the main thread must serve the main queue meanwhile, or neither would ever end.
TEST_F(QueueShutDownTest, TheRunningTaskFinishesWaitingOnesAreDroppedAndLaterOnesRefused) {
  for (const auto& kind : kQueueKinds) {
    SCOPED_TRACE(kind.name);
    auto queue = kind.make();
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    bool mainTaskRan = false;
    queue->async([&] {
      started = true;
      dispatch_sync(dispatch_get_main_queue(), [&] { mainTaskRan = true; });
      finished = true;
    });
    std::atomic<int> droppedRan{0};
    auto waitingCapture = std::make_shared<int>(0);
    std::weak_ptr<int> waitingReleased = waitingCapture;
    for (int i = 0; i < 3; ++i) queue->async([&, waitingCapture] { ++droppedRan; });
    queue->asyncAt(env.clock().now(), [&, waitingCapture] { ++droppedRan; });
    waitingCapture.reset();
    while (!started) std::this_thread::yield();

    kind.shutDown(*queue);

    EXPECT_TRUE(finished);
    EXPECT_TRUE(mainTaskRan);
    env.runUntilIdle();  // a delayed task would hop through the main queue
    EXPECT_EQ(droppedRan.load(), 0);
    EXPECT_TRUE(waitingReleased.expired()) << "dropped tasks keep what they captured";

    auto laterCapture = std::make_shared<int>(0);
    std::weak_ptr<int> laterReleased = laterCapture;
    queue->async([&, laterCapture] { ++droppedRan; });
    laterCapture.reset();
    EXPECT_TRUE(laterReleased.expired()) << "a refused task is kept";
    // A synchronous submission is refused too, and does not leave its caller waiting.
    bool syncRan = false;
    queue->sync([&] { syncRan = true; });
    EXPECT_FALSE(syncRan);
    EXPECT_EQ(droppedRan.load(), 0);

    kind.shutDown(*queue);  // again: nothing happens
    queue.reset();          // and destruction after it does not wait for anything
  }
}

}  // namespace
