/*
 * Checks UIView::animateWithDuration against a test task environment whose clock moves only when
 * told. The animation block runs at once, the completion is queued to run on a later turn once the
 * duration has passed, and removeAllAnimations cuts an animation short. The events vector records
 * completions in the order they run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"
#include "tests/support/TaskEnvironment.h"

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class UIViewAnimationTest : public ::testing::Test {
 protected:
  talvorin::test::TaskEnvironment environment;
  std::vector<std::string> events;
};

TEST_F(UIViewAnimationTest, ChangesApplyAtOnceAndTheCompletionFollowsAfterTheDuration) {
  auto view = std::make_shared<UIView>();
  UIView::animateWithDuration(
      0.3, [&] { view->setAlpha(0.0); },
      [&](bool finished) { events.push_back(finished ? "finished" : "cut short"); });
  // The final value is in place before any time passes.
  EXPECT_EQ(view->alpha(), 0.0);
  // Runs everything due now; the completion is not yet due, so events stays empty until exactly
  // 300 ms have passed.
  environment.runUntilIdle();
  environment.fastForwardBy(299ms);
  EXPECT_TRUE(events.empty());
  environment.fastForwardBy(1ms);
  EXPECT_THAT(events, ElementsAre("finished"));
  EXPECT_EQ(environment.pendingTaskCount(), 0u);
}

TEST_F(UIViewAnimationTest, CompletionsRunInTheOrderTheirDurationsEnd) {
  UIView::animateWithDuration(0.5, nullptr, [&](bool) { events.push_back("long"); });
  UIView::animateWithDuration(0.1, nullptr, [&](bool) { events.push_back("short"); });
  // Completions run in the order their durations end, not in call order; a zero duration completes
  // on the next turn without any time passing.
  UIView::animateWithDuration(0.0, nullptr, [&](bool) { events.push_back("none"); });
  EXPECT_TRUE(events.empty()) << "even an instant animation completes on a later turn";
  environment.runUntilIdle();
  EXPECT_THAT(events, ElementsAre("none"));
  environment.fastForwardBy(500ms);
  EXPECT_THAT(events, ElementsAre("none", "short", "long"));
}

TEST_F(UIViewAnimationTest, DurationsThatAreNotPositiveCompleteOnTheNextTurn) {
  // Negative and NaN durations are treated like zero.
  const double durations[] = {-1.0, std::numeric_limits<double>::quiet_NaN(), 0.0};
  for (double duration : durations) {
    SCOPED_TRACE(duration);
    events.clear();
    UIView::animateWithDuration(duration, nullptr, [&](bool) { events.push_back("done"); });
    environment.runUntilIdle();
    EXPECT_THAT(events, ElementsAre("done"));
  }
  UIView::animateWithDuration(1e300, nullptr, nullptr);  // no completion: nothing is queued
  EXPECT_EQ(environment.pendingTaskCount(), 0u);
}

}  // namespace

TEST_F(UIViewAnimationTest, AnAnimationCutShortCompletesOnceWithFinishedFalse) {
  auto animated = std::make_shared<UIView>();
  auto other = std::make_shared<UIView>();
  UIView::animateWithDuration(
      0.3, [&] { animated->setAlpha(0.0); },
      [&](bool finished) { events.push_back(finished ? "fade finished" : "fade cut short"); });
  UIView::animateWithDuration(
      0.3, [&] { other->setAlpha(0.5); },
      [&](bool finished) { events.push_back(finished ? "other finished" : "other cut short"); });

  environment.fastForwardBy(100ms);
  // Cuts short only this view's animation, at 100 ms; its completion is queued with finished false
  // rather than run inside the call.
  animated->removeAllAnimations();
  EXPECT_TRUE(events.empty()) << "the completion runs on a later turn";
  environment.runUntilIdle();
  EXPECT_THAT(events, ElementsAre("fade cut short"));
  EXPECT_EQ(animated->alpha(), 0.0) << "the final value stays";

  // Advances to 300 ms, when the untouched animation on the other view finishes normally.
  environment.fastForwardBy(200ms);
  EXPECT_THAT(events, ElementsAre("fade cut short", "other finished"));
  // A second removal after the completion has run queues nothing, so the cut-short completion runs
  // only once.
  animated->removeAllAnimations();
  environment.runUntilIdle();
  EXPECT_EQ(events.size(), 2u);
}
