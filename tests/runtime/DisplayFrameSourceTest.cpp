// requestAnimationFrame's frames on a desktop are the display's own; headless, the dispatch
// clock's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/display/Display.h"
#include "runtime/engine/DisplayFrameSource.h"
#include "tests/support/TaskEnvironment.h"

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A display shown to a person whose frames the test draws by hand.
class HandDrawnDisplay final : public display::Display {
 public:
  bool isShownToAPerson() const override { return true; }
  std::optional<CGSize> mainScreenSize() const override { return CGSize{1280, 800}; }
  void sceneDidConnect(const std::shared_ptr<UIWindowScene>&) override {}
  void sceneDidDisconnect(const UIWindowScene&) override {}
  void sceneSizeRestrictionsDidChange(const UIWindowScene&) override {}
  void setNeedsDisplay() override {}
  void animateUntil(dispatch::TimePoint) override {}
  unsigned addFrameTickObserver(FrameTick tick) override {
    observers.emplace(++lastIdentifier, std::move(tick));
    return lastIdentifier;
  }
  void removeFrameTickObserver(unsigned identifier) override { observers.erase(identifier); }
  void addControlCommands(ControlCommandTable&) override {}
  void runMainLoop(dispatch::MainQueue&) override {}

  void drawFrame(dispatch::TimePoint frameTime) {
    const auto ticking = observers;  // as a display does: an observer may remove itself
    for (const auto& [identifier, tick] : ticking) {
      if (observers.contains(identifier)) tick(frameTime);
    }
  }

  std::map<unsigned, FrameTick> observers;
  unsigned lastIdentifier = 0;
};

class DisplayFrameSourceTest : public ::testing::Test {
 protected:
  talvorin::test::TaskEnvironment environment;
  std::shared_ptr<rn::DisplayFrameSource> frames = std::make_shared<rn::DisplayFrameSource>();
  std::vector<dispatch::TimePoint> delivered;
  rn::FrameSource::FrameCallback record = [this](dispatch::TimePoint t) { delivered.push_back(t); };
};

TEST_F(DisplayFrameSourceTest, OnADesktopRequestsShareTheDisplaysNextFrameAndTheTickingStops) {
  auto owned = std::make_unique<HandDrawnDisplay>();
  HandDrawnDisplay& desktop = *owned;
  display::installDisplay(std::move(owned));

  frames->requestFrame(record);
  frames->requestFrame(record);
  environment.runUntilIdle();
  environment.fastForwardBy(100ms);  // no clock frames on a desktop: only the display's
  EXPECT_THAT(delivered, IsEmpty());
  ASSERT_EQ(desktop.observers.size(), 1u);

  const dispatch::TimePoint drawn = dispatch::clock().now() + 3ms;
  desktop.drawFrame(drawn);
  EXPECT_THAT(delivered, ElementsAre(drawn, drawn));
  EXPECT_THAT(desktop.observers, IsEmpty());  // the display need not tick for nobody

  desktop.drawFrame(drawn + 16ms);
  EXPECT_EQ(delivered.size(), 2u);
  display::installDisplay(nullptr);
}

TEST_F(DisplayFrameSourceTest, ARuntimeGoneWhileAFrameWaitsLetsTheDisplayStopTicking) {
  auto owned = std::make_unique<HandDrawnDisplay>();
  HandDrawnDisplay& desktop = *owned;
  display::installDisplay(std::move(owned));

  frames->requestFrame(record);
  environment.runUntilIdle();
  frames.reset();
  desktop.drawFrame(dispatch::clock().now());
  EXPECT_THAT(delivered, IsEmpty());
  EXPECT_THAT(desktop.observers, IsEmpty());
  display::installDisplay(nullptr);
}

TEST_F(DisplayFrameSourceTest, HeadlessFramesComeSixtyASecondOnTheDispatchClock) {
  frames->requestFrame(record);
  environment.runUntilIdle();
  environment.fastForwardBy(20ms);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].time_since_epoch() % rn::ClockFrameSource::kFrameInterval,
            dispatch::Duration::zero());
}

}  // namespace
