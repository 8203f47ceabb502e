/*
 * Tests UIWindow together with the shared application, its window scenes and view controllers.
 * Every live window is listed in creation order, and at most one window is key at a time. New
 * windows join the application's main scene when one is set, and a scene's size restrictions clamp
 * the frames of its windows. A root view controller's view fills the window and is swapped out
 * when the controller is replaced. The fixture resets the shared application around each test and
 * then checks that no window is left alive.
 */
#include "platform/uikit/UIWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindowScene.h"
#include "tests/platform/uikit/UIKitTestApplication.h"

namespace {

using ::testing::ElementsAre;

class UIWindowTest : public ::testing::Test {
 protected:
  // Without this reset, a main scene set by an earlier test would make new windows join it, and
  // NewWindowsJoinTheMainSceneWhenThereIsOne expects none at its start.
  void SetUp() override { talvorin::test::resetSharedApplication(); }
  void TearDown() override {
    talvorin::test::resetSharedApplication();
    // A test body's locals are destroyed before TearDown runs, so any window still listed here is
    // held somewhere beyond the test.
    EXPECT_TRUE(UIWindow::allWindows().empty()) << "a test left a window alive";
  }

  // Builds a scene on its own 1440x900 screen and makes it the main scene, which then also appears
  // among the connected scenes; options can turn off size restrictions.
  std::shared_ptr<UIWindowScene> connectMainScene(UIWindowScene::Options options = {}) {
    auto scene =
        std::make_shared<UIWindowScene>(std::make_shared<UIScreen>(CGSize{1440, 900}), options);
    UIApplication::sharedApplication()->setMainWindowScene(scene);
    return scene;
  }
};

TEST_F(UIWindowTest, NewWindowsStartHiddenAndAreListedWhileTheyLive) {
  auto first = UIWindow::initWithFrame(CGRectMake(0, 0, 100, 100));
  auto second = std::make_shared<UIWindow>(CGRectMake(10, 10, 50, 50));
  EXPECT_TRUE(first->isHidden());
  EXPECT_EQ(first->windowLevel(), UIWindowLevelNormal);
  // Windows made through initWithFrame and through make_shared are both listed, in the order they
  // were made.
  EXPECT_THAT(UIWindow::allWindows(), ElementsAre(first, second));
  first.reset();
  EXPECT_THAT(UIWindow::allWindows(), ElementsAre(second));
}

TEST_F(UIWindowTest, MakeKeyAndVisibleMovesTheKeyFromTheFormerKeyWindow) {
  auto main = UIWindow::initWithFrame(CGRectMake(0, 0, 100, 100));
  auto other = UIWindow::initWithFrame(CGRectMake(0, 0, 100, 100));
  EXPECT_EQ(UIWindow::keyWindow(), nullptr);
  main->makeKeyAndVisible();
  EXPECT_FALSE(main->isHidden());
  EXPECT_TRUE(main->isKeyWindow());
  // Only makeKeyAndVisible moves the key; hiding the key window leaves no key window, and
  // destroying it does the same.
  other->setHidden(false);
  EXPECT_TRUE(main->isKeyWindow()) << "showing a window does not make it key";
  other->makeKeyAndVisible();
  EXPECT_FALSE(main->isKeyWindow());
  EXPECT_EQ(UIWindow::keyWindow(), other);
  other->setHidden(true);
  EXPECT_EQ(UIWindow::keyWindow(), nullptr);
  main->makeKeyAndVisible();
  main.reset();
  EXPECT_EQ(UIWindow::keyWindow(), nullptr) << "a destroyed window is not key";
}

TEST_F(UIWindowTest, NewWindowsJoinTheMainSceneWhenThereIsOne) {
  auto alone = UIWindow::initWithFrame(CGRectMake(0, 0, 10, 10));
  EXPECT_EQ(alone->windowScene(), nullptr);
  auto scene = connectMainScene();
  auto joined = UIWindow::initWithFrame(CGRectMake(0, 0, 10, 10));
  EXPECT_EQ(joined->windowScene(), scene);
  EXPECT_THAT(scene->windows(), ElementsAre(joined));
  EXPECT_THAT(UIApplication::sharedApplication()->connectedScenes(), ElementsAre(scene));
}

TEST_F(UIWindowTest, SizeRestrictionsBoundTheFramesOfTheScenesWindows) {
  auto scene = connectMainScene();
  auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 800, 600));
  auto restrictions = scene->sizeRestrictions();
  ASSERT_NE(restrictions, nullptr);
  EXPECT_EQ(restrictions, scene->sizeRestrictions()) << "one restrictions object per scene";

  restrictions->setMinimumSize(CGSizeMake(1024, 768));
  // Raising the minimum to 1024x768 also grows the 800x600 window that was already in the scene.
  EXPECT_EQ(window->frame(), CGRectMake(0, 0, 1024, 768)) << "a window below the minimum grows";

  struct Case {
    CGSize requested;
    CGSize expected;
  };
  // Each dimension is clamped on its own while the origin is kept, so 1000x900 becomes 1024x900
  // and 1440x700 becomes 1440x768.
  const Case cases[] = {
      {{1440, 900}, {1440, 900}}, {{1000, 900}, {1024, 900}}, {{1440, 700}, {1440, 768}},
      {{10, 10}, {1024, 768}},    {{1024, 768}, {1024, 768}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.requested.width << "x" << c.requested.height);
    window->setFrame(CGRect{{5, 5}, c.requested});
    EXPECT_EQ(window->frame(), (CGRect{{5, 5}, c.expected}));
  }
  restrictions->setMaximumSize(CGSizeMake(1200, 800));
  window->setFrame(CGRectMake(0, 0, 3000, 3000));
  EXPECT_EQ(window->frame().size, CGSizeMake(1200, 800));

  // A 100x100 window created after the limits are set starts at the 1024x768 minimum.
  auto later = UIWindow::initWithFrame(CGRectMake(0, 0, 100, 100));
  EXPECT_EQ(later->frame().size, CGSizeMake(1024, 768)) << "a new window starts within limits";
}

TEST_F(UIWindowTest, AScenePassesItsLimitsToAWindowMovedIntoIt) {
  // This scene is not the main scene, so the window joins it only through setWindowScene, which
  // applies the 500x400 minimum at that moment.
  auto scene = std::make_shared<UIWindowScene>(UIScreen::mainScreen());
  scene->sizeRestrictions()->setMinimumSize(CGSizeMake(500, 400));
  auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 100, 100));
  window->setWindowScene(scene);
  EXPECT_EQ(window->windowScene(), scene);
  EXPECT_EQ(window->frame().size, CGSizeMake(500, 400));
  scene.reset();
  EXPECT_EQ(window->windowScene(), nullptr) << "a window refers to its scene weakly";
}

TEST_F(UIWindowTest, ASceneMayOfferNoSizeRestrictions) {
  // With no restrictions object, even a 1x1 frame is kept as requested.
  auto scene = connectMainScene({.offersSizeRestrictions = false});
  EXPECT_EQ(scene->sizeRestrictions(), nullptr);
  auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 10, 10));
  window->setFrame(CGRectMake(0, 0, 1, 1));
  EXPECT_EQ(window->frame(), CGRectMake(0, 0, 1, 1));
}

TEST_F(UIWindowTest, TheRootViewControllersViewFillsTheWindowAndIsReplacedWithIt) {
  auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 300, 200));
  auto first = std::make_shared<UIViewController>();
  EXPECT_FALSE(first->isViewLoaded());
  // Setting the root controller loads its view, adds it as the only subview, and sizes it to the
  // window's bounds; later frame changes resize it too.
  window->setRootViewController(first);
  EXPECT_EQ(window->rootViewController(), first);
  ASSERT_TRUE(first->isViewLoaded());
  EXPECT_THAT(window->subviews(), ElementsAre(first->view()));
  EXPECT_EQ(first->view()->frame(), CGRectMake(0, 0, 300, 200));
  window->setFrame(CGRectMake(0, 0, 400, 250));
  EXPECT_EQ(first->view()->frame(), CGRectMake(0, 0, 400, 250));

  auto second = std::make_shared<UIViewController>();
  window->setRootViewController(second);
  EXPECT_THAT(window->subviews(), ElementsAre(second->view()));
  EXPECT_EQ(first->view()->superview(), nullptr);
  window->setRootViewController(nullptr);
  EXPECT_TRUE(window->subviews().empty());
}

TEST_F(UIWindowTest, AViewControllerLoadsItsViewOnceOnFirstUse) {
  int made = 0;
  auto controller = std::make_shared<UIViewController>([&made] {
    ++made;
    return std::make_shared<UIView>(CGRectMake(1, 2, 3, 4));
  });
  EXPECT_EQ(made, 0);
  auto view = controller->view();
  EXPECT_EQ(controller->view(), view);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(view->frame(), CGRectMake(1, 2, 3, 4));
  // Clearing the view unloads it, so the next call to view() runs the loader again.
  controller->setView(nullptr);
  controller->view();
  EXPECT_EQ(made, 2) << "an unloaded view loads again";
}

}  // namespace
