/*
 * Checks how UIStoryboard loads JSON storyboard files from a bundle's Resources directory and the
 * view trees it builds from them. SetUp makes a per-process temporary bundle and sets it as the
 * main bundle, and each test writes its storyboards there. storyboardWithName validates the whole
 * file and returns null on any fault. instantiateInitialViewController makes a new controller on
 * each call, and the controller builds its views only when view() is first called. Hexadecimal
 * UIColor parsing, which storyboard colours use, is checked alongside.
 */
#include "platform/uikit/UIStoryboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/ImageFiles.h"

namespace {

class UIStoryboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID keeps concurrent test processes out of each other's directories; storyboards
    // and images go under Resources.
    root = std::filesystem::temp_directory_path() / ("storyboard-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "Resources");
    NSBundle::setMainBundlePathForTesting(root.string());
  }
  void TearDown() override {
    // The main bundle path is cleared before the directory is removed, so no later test reads from
    // a path that no longer exists.
    NSBundle::setMainBundlePathForTesting("");
    std::filesystem::remove_all(root);
  }
  void write(const std::string& name, const std::string& text) {
    // Appends .storyboard to the name; writing the same name again replaces the file, which the
    // broken-storyboard loop relies on.
    std::ofstream(root / "Resources" / (name + ".storyboard")) << text;
  }

  std::filesystem::path root;
};

TEST_F(UIStoryboardTest, BuildsTheDescribedViewTreeWhenTheViewIsFirstAskedFor) {
  write("Main", R"({"initialViewController": {"title": "Welcome", "view": {
      "class": "UIView", "tag": 1, "alpha": 0.5, "backgroundColor": "#336699", "subviews": [
        {"tag": 2, "frame": [10, 20, 30, 40], "hidden": true},
        {"class": "UIWindow", "tag": 3, "subviews": [{"tag": 4}]}]}}})");
  auto storyboard = UIStoryboard::storyboardWithName("Main", nullptr);
  ASSERT_NE(storyboard, nullptr);
  auto controller = storyboard->instantiateInitialViewController();
  ASSERT_NE(controller, nullptr);
  // Instantiating does not load the view; the view() call below builds it.
  EXPECT_FALSE(controller->isViewLoaded());

  EXPECT_EQ(controller->title(), "Welcome");
  auto view = controller->view();
  EXPECT_EQ(view->tag(), 1);
  EXPECT_EQ(view->alpha(), 0.5);
  // #336699 reads each pair of digits as a byte divided by 255, with alpha 1 when only six digits
  // are given.
  EXPECT_EQ(view->backgroundColor(), (UIColor{0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1.0}));
  EXPECT_EQ(view->frame(), UIScreen::mainScreen()->bounds()) << "the root view fills the screen";
  ASSERT_EQ(view->subviews().size(), 2u);
  const auto& first = view->subviews()[0];
  EXPECT_EQ(first->tag(), 2);
  EXPECT_EQ(first->frame(), CGRectMake(10, 20, 30, 40));
  EXPECT_TRUE(first->isHidden());
  const auto& second = view->subviews()[1];
  EXPECT_NE(std::dynamic_pointer_cast<UIWindow>(second), nullptr) << "made from its class name";
  // A view described without a frame gets the zero rectangle, unlike the root view, which fills
  // the screen.
  EXPECT_EQ(second->frame(), CGRectZero);
  ASSERT_EQ(second->subviews().size(), 1u);
  EXPECT_EQ(second->subviews()[0]->tag(), 4);

  auto another = storyboard->instantiateInitialViewController();
  EXPECT_NE(another, controller);
  EXPECT_NE(another->view(), view) << "each controller gets a tree of its own";
}

TEST_F(UIStoryboardTest, AStoryboardMayHaveNoInitialControllerOrNoDescribedView) {
  write("Empty", "{}");
  auto empty = UIStoryboard::storyboardWithName("Empty", nullptr);
  ASSERT_NE(empty, nullptr);
  // Without initialViewController the storyboard still loads, but there is nothing to instantiate.
  EXPECT_EQ(empty->instantiateInitialViewController(), nullptr);

  write("Plain", R"({"initialViewController": {}})");
  auto plain = UIStoryboard::storyboardWithName("Plain", nullptr);
  ASSERT_NE(plain, nullptr);
  auto controller = plain->instantiateInitialViewController();
  ASSERT_NE(controller, nullptr);
  // A controller with no view description still gets a view, one with no subviews.
  EXPECT_TRUE(controller->view()->subviews().empty());
}

TEST_F(UIStoryboardTest, AMissingOrInvalidStoryboardAnswersNone) {
  struct Case {
    const char* what;
    const char* text;
  };
  // Every fault rejects the whole file rather than being skipped: malformed JSON, a key unknown at
  // its level, a wrong value type, an out-of-range number (alpha above 1, a negative size, a zero
  // font size), an unknown or non-view class, or a key valid only for another view class.
  const Case cases[] = {
      {"not JSON", "{\"initialViewController\": "},
      {"not an object", "[]"},
      {"unknown top-level key", R"({"initialViewController": {}, "extra": 1})"},
      {"controller not an object", R"({"initialViewController": 1})"},
      {"unknown controller key", R"({"initialViewController": {"name": "x"}})"},
      {"title not text", R"({"initialViewController": {"title": 1}})"},
      {"colour not hexadecimal",
       R"({"initialViewController": {"view": {"backgroundColor": "#12345G"}}})"},
      {"colour of a name", R"({"initialViewController": {"view": {"backgroundColor": "red"}}})"},
      {"view not an object", R"({"initialViewController": {"view": []}})"},
      {"unknown class", R"({"initialViewController": {"view": {"class": "NoSuchView"}}})"},
      {"class that is not a view",
       R"({"initialViewController": {"view": {"class": "UIViewController"}}})"},
      {"short frame", R"({"initialViewController": {"view": {"frame": [0, 0, 1]}}})"},
      {"negative size", R"({"initialViewController": {"view": {"frame": [0, 0, -1, 1]}}})"},
      {"text in frame", R"({"initialViewController": {"view": {"frame": [0, 0, "1", 1]}}})"},
      {"alpha above one", R"({"initialViewController": {"view": {"alpha": 1.5}}})"},
      {"hidden as number", R"({"initialViewController": {"view": {"hidden": 1}}})"},
      {"fractional tag", R"({"initialViewController": {"view": {"tag": 1.5}}})"},
      {"bad subview",
       R"({"initialViewController": {"view": {"subviews": [{"tag": 1}, {"colour": 1}]}}})"},
      {"unknown view key", R"({"initialViewController": {"view": {"colour": "red"}}})"},
      {"text on a plain view", R"({"initialViewController": {"view": {"text": "Hi"}}})"},
      {"image on a label",
       R"({"initialViewController": {"view": {"class": "UILabel", "image": "AppIcon"}}})"},
      {"font size of zero",
       R"({"initialViewController": {"view": {"class": "UILabel", "fontSize": 0}}})"},
      {"unknown alignment",
       R"({"initialViewController": {"view": {"class": "UILabel", "textAlignment": "justified"}}})"},
      {"unknown autoresizing name",
       R"({"initialViewController": {"view": {"autoresizingMask": ["flexibleDepth"]}}})"},
      {"autoresizing not a list",
       R"({"initialViewController": {"view": {"autoresizingMask": "flexibleWidth"}}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("Broken", c.text);
    // The same file name is rewritten for each case, so each result reflects only that case's
    // text.
    EXPECT_EQ(UIStoryboard::storyboardWithName("Broken", nullptr), nullptr);
  }
  EXPECT_EQ(UIStoryboard::storyboardWithName("Missing", nullptr), nullptr);
  // A name that would reach the Broken file through a parent-directory step is refused, as is the
  // empty name.
  EXPECT_EQ(UIStoryboard::storyboardWithName("../Resources/Broken", nullptr), nullptr);
  EXPECT_EQ(UIStoryboard::storyboardWithName("", nullptr), nullptr);
}

TEST_F(UIStoryboardTest, LabelsImagesAndAutoresizingAreBuiltAsDescribed) {
  // Written as Badge.png in Resources; the storyboard names it without the extension.
  talvorin::test::writePNG(root / "Resources" / "Badge.png", 8, 6);
  write("Launch", R"({"initialViewController": {"view": {"frame": [0, 0, 400, 300], "subviews": [
      {"class": "UIImageView", "image": "Badge", "frame": [150, 100, 100, 100],
       "autoresizingMask": ["flexibleLeftMargin", "flexibleRightMargin", "flexibleTopMargin",
                            "flexibleBottomMargin"]},
      {"class": "UILabel", "text": "Talvorin", "textColor": "#F2B544", "fontSize": 40,
       "textAlignment": "center", "frame": [0, 250, 400, 50],
       "autoresizingMask": ["flexibleWidth", "flexibleTopMargin"]},
      {"class": "UIImageView", "image": "NoSuchImage"}]}}})");
  auto storyboard = UIStoryboard::storyboardWithName("Launch", nullptr);
  ASSERT_NE(storyboard, nullptr);
  auto view = storyboard->instantiateInitialViewController()->view();
  ASSERT_EQ(view->subviews().size(), 3u);
  auto image = std::dynamic_pointer_cast<UIImageView>(view->subviews()[0]);
  auto label = std::dynamic_pointer_cast<UILabel>(view->subviews()[1]);
  auto missing = std::dynamic_pointer_cast<UIImageView>(view->subviews()[2]);
  ASSERT_TRUE(image && label && missing);
  ASSERT_NE(image->image(), nullptr);
  EXPECT_EQ(image->image()->size(), (CGSize{8, 6}));
  EXPECT_EQ(missing->image(), nullptr) << "a missing image leaves the view empty";
  EXPECT_EQ(label->text(), "Talvorin");
  EXPECT_EQ(label->textColor(), UIColor::colorWithHexString("#F2B544"));
  EXPECT_EQ(label->fontSize(), 40);
  EXPECT_EQ(label->textAlignment(), NSTextAlignment::center);

  // Put in a window of another size, the image stays centred and the label keeps to the bottom.
  view->setFrame(CGRectMake(0, 0, 600, 500));
  // The parent grows by 200 each way, and the four flexible margins share that growth equally: x
  // goes from 150 to 250, y from 100 to 200, and the size is unchanged.
  EXPECT_EQ(image->frame(), CGRectMake(250, 200, 100, 100));
  // Flexible width takes the full 200 across (400 to 600), and the flexible top margin takes the
  // full 200 down (250 to 450), so the label's bottom edge stays on the parent's bottom edge.
  EXPECT_EQ(label->frame(), CGRectMake(0, 450, 600, 50));
}

// Needs a leading # and exactly six or eight hexadecimal digits, in either case. The optional last
// pair is alpha, so 80 gives 128/255, and a sign after the # is refused.
TEST(UIColorTest, ReadsSixOrEightHexadecimalDigits) {
  struct Case {
    const char* text;
    std::optional<UIColor> expected;
  } cases[] = {
      {"#000000", UIColor{0, 0, 0, 1}},
      {"#FFffFF", UIColor{1, 1, 1, 1}},
      {"#FF000080", UIColor{1, 0, 0, 128 / 255.0}},
      {"FF0000", std::nullopt},
      {"#FF00", std::nullopt},
      {"#FF00000", std::nullopt},
      {"#+F0000", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UIColor::colorWithHexString(c.text), c.expected);
  }
}

TEST_F(UIStoryboardTest, RefusesATreeTooDeepToBuildSafely) {
  std::string deep = "{}";
  // Each pass wraps the tree in one more level of subviews, 200 levels in all, and the storyboard
  // is refused as a whole rather than built to some depth.
  for (int i = 0; i < 200; ++i) deep = R"({"subviews": [)" + deep + "]}";
  write("Deep", R"({"initialViewController": {"view": )" + deep + "}}");
  EXPECT_EQ(UIStoryboard::storyboardWithName("Deep", nullptr), nullptr);
}

TEST_F(UIStoryboardTest, ReadsFromTheGivenBundleInsteadOfTheMainBundle) {
  const auto other = root / "Other.app";
  std::filesystem::create_directories(other / "Resources");
  std::ofstream(other / "Resources" / "Side.storyboard") << R"({"initialViewController": {}})";
  // A null bundle means the main bundle, which does not have this file.
  EXPECT_EQ(UIStoryboard::storyboardWithName("Side", nullptr), nullptr);
  EXPECT_NE(UIStoryboard::storyboardWithName("Side", std::make_shared<NSBundle>(other.string())),
            nullptr);
}

TEST_F(UIStoryboardTest, TheBundledLaunchScreenHasAnInitialViewControllerWithAView) {
  // Copies the shipped storyboard from the resources directory the build names, so the real launch
  // screen must pass the same validation as the test files.
  std::filesystem::copy_file(
      std::filesystem::path(TALVORIN_RESOURCES_DIR) / "LaunchScreen.storyboard",
      root / "Resources" / "LaunchScreen.storyboard");
  auto storyboard = UIStoryboard::storyboardWithName("LaunchScreen", nullptr);
  ASSERT_NE(storyboard, nullptr);
  auto controller = storyboard->instantiateInitialViewController();
  ASSERT_NE(controller, nullptr);
  EXPECT_NE(controller->view(), nullptr);
}

}  // namespace
