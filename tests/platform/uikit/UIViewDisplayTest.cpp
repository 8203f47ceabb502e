// What the UIKit classes tell the process's display, and what they take from it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowScene.h"
#include "tests/support/TaskEnvironment.h"

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// Records what it is told; a monitor of 1920x1080.
class RecordingDisplay final : public display::Display {
 public:
  // The events vector is held by reference, so it must outlive this display; the fixture passes
  // its own member for that reason.
  explicit RecordingDisplay(std::vector<std::string>& events) : events_(events) {}
  bool isShownToAPerson() const override { return true; }
  // The size that UIScreen::mainScreen() is expected to report while this display is installed and
  // no setting overrides it.
  std::optional<CGSize> mainScreenSize() const override { return CGSize{1920, 1080}; }
  void sceneDidConnect(const std::shared_ptr<UIWindowScene>&) override {
    events_.push_back("connected");
  }
  void sceneDidDisconnect(const UIWindowScene&) override { events_.push_back("disconnected"); }
  void sceneSizeRestrictionsDidChange(const UIWindowScene& scene) override {
    // Reads the restrictions at the time of the call, so the recorded line carries the minimum
    // just set; the int casts drop any fraction, so 1024x768 is recorded as "minimum 1024x768".
    const CGSize minimum = scene.sizeRestrictions()->minimumSize();
    events_.push_back("minimum " + std::to_string(int(minimum.width)) + "x" +
                      std::to_string(int(minimum.height)));
  }
  // A counter rather than a flag, so the change test can compare the value before and after each
  // single change.
  void setNeedsDisplay() override { ++needsDisplay; }
  // Each requested end is kept in call order, so a test can compare the exact list of ends.
  void animateUntil(dispatch::TimePoint end) override { animationEnds.push_back(end); }
  unsigned addFrameTickObserver(FrameTick) override { return 0; }
  void removeFrameTickObserver(unsigned) override {}
  void addControlCommands(ControlCommandTable&) override {}
  void runMainLoop(dispatch::MainQueue&) override {}

  int needsDisplay = 0;
  std::vector<dispatch::TimePoint> animationEnds;

 private:
  std::vector<std::string>& events_;
};

class UIViewDisplayTest : public ::testing::Test {
 protected:
  UIViewDisplayTest() {
    auto owned = std::make_unique<RecordingDisplay>(events);
    // The raw pointer is taken before ownership moves into installDisplay; it stays usable only
    // while that display remains installed.
    recording = owned.get();
    display::installDisplay(std::move(owned));
  }
  ~UIViewDisplayTest() override {
    // Uninstalling here, before the members are destroyed, releases the display while the events
    // vector it refers to still exists; clearing the setting undoes any test that failed before
    // clearing it.
    display::installDisplay(nullptr);
    unsetenv("TALVORIN_SCREEN_SIZE");
  }

  talvorin::test::TaskEnvironment environment;
  std::vector<std::string> events;
  RecordingDisplay* recording = nullptr;
};

// With the recording display installed, the main screen takes the monitor's 1920x1080; a
// TALVORIN_SCREEN_SIZE of "1280x800" then takes precedence over it, and with neither a display nor
// the setting the bounds fall back to UIScreen::kDefaultMainScreenSize.
TEST_F(UIViewDisplayTest, TheMainScreenIsTheMonitorUnlessTheSettingOverridesIt) {
  EXPECT_EQ(UIScreen::mainScreen()->bounds().size, (CGSize{1920, 1080}));
  setenv("TALVORIN_SCREEN_SIZE", "1280x800", 1);
  EXPECT_EQ(UIScreen::mainScreen()->bounds().size, (CGSize{1280, 800}));
  // Removing the display and the setting leaves the main screen with nothing to take its size from
  // but the default.
  display::installDisplay(nullptr);
  unsetenv("TALVORIN_SCREEN_SIZE");
  EXPECT_EQ(UIScreen::mainScreen()->bounds().size, UIScreen::kDefaultMainScreenSize);
}

TEST_F(UIViewDisplayTest, ScenesAndTheirSizeRestrictionsReachTheDisplay) {
  UIApplication application;
  auto scene = std::make_shared<UIWindowScene>(UIScreen::mainScreen());
  application.connectScene(scene);
  // Connecting and disconnecting twice must each add one event only, so the expected list holds a
  // single "connected" and a single "disconnected".
  application.connectScene(scene);  // already connected: nothing new
  scene->sizeRestrictions()->setMinimumSize(CGSize{1024, 768});
  application.disconnectScene(scene);
  application.disconnectScene(scene);
  EXPECT_THAT(events, ElementsAre("connected", "minimum 1024x768", "disconnected"));
}

TEST_F(UIViewDisplayTest, WhileTheSceneIsShownItsWindowsFillItsWindow) {
  auto scene = std::make_shared<UIWindowScene>(UIScreen::mainScreen());
  auto window = UIWindow::initWithFrame(CGRectMake(10, 10, 300, 200));
  window->setWindowScene(scene);
  EXPECT_EQ(window->frame(), CGRectMake(10, 10, 300, 200)) << "not shown: as given";
  // Once the scene is given a displayed size, its window is expected to fill it from the origin:
  // 1280x800 at (0, 0), whatever frame it was created with.
  scene->setDisplayedSize(CGSize{1280, 800});
  EXPECT_EQ(window->frame(), CGRectMake(0, 0, 1280, 800));
  EXPECT_EQ(scene->coordinateSpace()->bounds(), CGRectMake(0, 0, 1280, 800));
  // While the scene is shown, the window's own frame requests are overridden by the scene's size.
  window->setFrame(CGRectMake(0, 0, 50, 50));
  EXPECT_EQ(window->frame(), CGRectMake(0, 0, 1280, 800));
}

TEST_F(UIViewDisplayTest, ChangesThatShowAskForAFrameAndAnimationsForFramesUntilTheyEnd) {
  auto view = std::make_shared<UIView>();
  auto child = std::make_shared<UIView>();
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  // The order matters: "subview removed" takes out the child that "subview added" put in.
  const Change changes[] = {
      {"frame", [&] { view->setFrame(CGRectMake(0, 0, 5, 5)); }},
      {"alpha", [&] { view->setAlpha(0.5); }},
      {"hidden", [&] { view->setHidden(true); }},
      {"background",
       [&] {
         view->setBackgroundColor(UIColor{1, 0, 0, 1});
       }},
      {"subview added", [&] { view->addSubview(child); }},
      {"subview removed", [&] { child->removeFromSuperview(); }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    const int before = recording->needsDisplay;
    change.make();
    EXPECT_GT(recording->needsDisplay, before);
  }
  const auto start = environment.clock().now();
  // A 0.3-second animation is expected to ask for frames until exactly start plus 300 ms, so the
  // environment's clock must not move between reading start and this call.
  UIView::animateWithDuration(
      0.3, [&] { view->setAlpha(0.0); }, nullptr);
  EXPECT_THAT(recording->animationEnds, ElementsAre(start + 300ms));
}

TEST(UIViewAutoresizingTest, FlexiblePartsShareTheChangeOfTheSuperviewsSize) {
  struct Case {
    const char* what;
    unsigned mask;
    CGRect expected;  // of a 100x50 subview at (50, 20) in a 300x200 view grown to 400x260
  };
  // The superview grows by 100 in width and 60 in height, and that change is split equally among
  // the flexible parts. "Centred": 50 each to the left and right margins gives x = 100, and 30
  // each to the top and bottom gives y = 50. "Pinned to the bottom right": all of it goes to the
  // leading margins, so (150, 80). "Filling": all of it goes to the size, giving 200x110.
  const Case cases[] = {
      {"none: stays", UIViewAutoresizingNone, CGRectMake(50, 20, 100, 50)},
      {"flexible width", UIViewAutoresizingFlexibleWidth, CGRectMake(50, 20, 200, 50)},
      {"centred",
       UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
           UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin,
       CGRectMake(100, 50, 100, 50)},
      {"pinned to the bottom right",
       UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin,
       CGRectMake(150, 80, 100, 50)},
      {"filling", UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight,
       CGRectMake(50, 20, 200, 110)},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.what);
    auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 300, 200));
    auto child = std::make_shared<UIView>(CGRectMake(50, 20, 100, 50));
    child->setAutoresizingMask(testCase.mask);
    parent->addSubview(child);
    parent->setFrame(CGRectMake(0, 0, 400, 260));
    EXPECT_EQ(child->frame(), testCase.expected);
  }
  auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 300, 200));
  auto child = std::make_shared<UIView>(CGRectMake(0, 0, 100, 50));
  child->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  parent->addSubview(child);
  // The parent shrinks by 200 while the child is only 100 wide; 100 - 200 would be -100, which is
  // expected to be clamped to 0.
  parent->setFrame(CGRectMake(0, 0, 100, 200));
  EXPECT_EQ(child->frame().size.width, 0) << "a length never goes below zero";
}

}  // namespace
