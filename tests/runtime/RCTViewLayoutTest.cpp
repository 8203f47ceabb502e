/*
 * Tests three layers of view styling. RCTViewStyle::fromProps reads the "style" entry of a props
 * dictionary. RCTViewLayout applies a style to a tagged view and lays out a tree, so that views
 * without lengths fill their parent. RCTInstance runs a JavaScript bundle whose UIManager calls
 * create, nest and restyle views. The fixture writes the bundle to a temporary file and starts the
 * instance before each instance test. Each of those tests then reads the resulting frames, colours
 * and alpha through viewForTag.
 */
#include "runtime/RCTViewLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNull.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "runtime/RCTRootView.h"
#include "tests/runtime/TestModules.h"
#include "tests/support/JavaScriptRuntimeTest.h"

namespace talvorin::test {
namespace {

Id number(double value) { return NSNumber::numberWithDouble(value); }
Id text(std::string value) { return NSString::make(std::move(value)); }
// Wraps a style under the "style" key, which is where fromProps looks.
Id props(Id style) { return NSDictionary::make({{"style", std::move(style)}}); }

TEST(RCTViewStyleTest, ReadsWhatTheStyleSaysAndLeavesOutWhatItCannotUse) {
  struct Case {
    std::string name;
    Id props;
    std::optional<rn::RCTViewStyle> expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // No props, or props without "style", give nullopt, while a null style gives a default style
  // with nothing set. "#FF000080" is read as red, green, blue and alpha, so the alpha is 0x80 =
  // 128/255. Lengths that are negative, infinite, strings or booleans are dropped, an unreadable
  // colour is dropped, and an opacity of 3 is clamped to 1.
  const Case cases[] = {
      {"no props", nullptr, std::nullopt},
      {"props without a style", NSDictionary::make({{"onDrop", number(1)}}), std::nullopt},
      {"a style of null", props(NSNull::null()), rn::RCTViewStyle{}},
      {"lengths and looks",
       props(NSDictionary::make({{"left", number(4)},
                                 {"top", number(5)},
                                 {"width", number(6)},
                                 {"height", number(7)},
                                 {"backgroundColor", text("#FF000080")},
                                 {"opacity", number(0.25)}})),
       rn::RCTViewStyle{4, 5, 6, 7, UIColor{1, 0, 0, 128 / 255.0}, 0.25}},
      {"negative, infinite and wrongly typed lengths are left out",
       props(NSDictionary::make({{"left", number(-1)},
                                 {"top", number(inf)},
                                 {"width", text("10")},
                                 {"height", NSNumber::numberWithBool(true)}})),
       rn::RCTViewStyle{}},
      {"an unreadable colour is left out; opacity is kept within 0 and 1",
       props(NSDictionary::make({{"backgroundColor", text("red")}, {"opacity", number(3)}})),
       rn::RCTViewStyle{.opacity = 1.0}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(rn::RCTViewStyle::fromProps(testCase.props), testCase.expected);
  }
}

// Only views given a style through setStyle are laid out; the untagged foreign view keeps its own
// frame.
TEST(RCTViewLayoutTest, ViewsFillTheirParentUnlessTheirStyleSaysOtherwise) {
  rn::RCTViewLayout layout;
  auto root = std::make_shared<UIView>(CGRectMake(0, 0, 800, 600));
  auto filling = std::make_shared<UIView>();
  auto placed = std::make_shared<UIView>();
  auto offset = std::make_shared<UIView>();
  auto foreign = std::make_shared<UIView>(CGRectMake(1, 2, 3, 4));  // not the application's
  filling->setTag(10);
  placed->setTag(11);
  offset->setTag(12);
  root->addSubview(filling);
  filling->addSubview(placed);
  placed->addSubview(offset);
  root->addSubview(foreign);
  // An empty style makes the filling view take its parent's full bounds, 800 by 600.
  layout.setStyle(10, *filling, {});
  layout.setStyle(11, *placed, {.left = 48, .top = 40, .width = 480, .height = 320});
  // With only left and top given, offset gets the rest of its parent: 480 - 100 = 380 wide and 320
  // - 20 = 300 high.
  layout.setStyle(12, *offset, {.left = 100, .top = 20});

  layout.layoutTree(*root);
  EXPECT_EQ(filling->frame(), CGRectMake(0, 0, 800, 600));
  EXPECT_EQ(placed->frame(), CGRectMake(48, 40, 480, 320));
  EXPECT_EQ(offset->frame(), CGRectMake(100, 20, 380, 300)) << "the rest of its parent";
  EXPECT_EQ(foreign->frame(), CGRectMake(1, 2, 3, 4));

  // Laying out again after the root is resized makes the filling view follow the new bounds.
  root->setFrame(CGRectMake(0, 0, 1024, 768));
  layout.layoutTree(*root);
  EXPECT_EQ(filling->frame(), CGRectMake(0, 0, 1024, 768));
}

TEST(RCTViewLayoutTest, ColoursAndOpacityAreSetAndTakenBackWhenTheStyleDropsThem) {
  rn::RCTViewLayout layout;
  UIView view;
  layout.setStyle(5, view, {.backgroundColor = UIColor{0, 0, 1, 1}, .opacity = 0.5});
  EXPECT_EQ(view.backgroundColor(), (UIColor{0, 0, 1, 1}));
  EXPECT_EQ(view.alpha(), 0.5);
  // Setting an empty style removes the background colour and restores alpha to 1.0 rather than
  // keeping the earlier values.
  layout.setStyle(5, view, {});
  EXPECT_EQ(view.backgroundColor(), std::nullopt);
  EXPECT_EQ(view.alpha(), 1.0);
}

class RCTInstanceLayoutTest : public JavaScriptRuntimeTest {
 protected:
  // The process id in the file name keeps test processes running at the same time from sharing a
  // bundle.
  void SetUp() override {
    registerTestModules();
    instance_ = rn::RCTInstance::create(nullptr);
    bundle_ = std::filesystem::temp_directory_path() /
              ("talvorin-layout-test-" + std::to_string(getpid()) + ".js");
    // The bundle nests view 3 in view 2 in the root tag. On a "url" event it updates view 3 with
    // only a width, which AnUpdatedStyleReplacesTheWholeStyle relies on.
    std::ofstream(bundle_) << R"JS(
      AppRegistry.registerComponent('Cards', () => ({ rootTag }) => {
        UIManager.createView(2, 'TestPanel', rootTag, { style: { backgroundColor: '#EEF1F5' } });
        UIManager.createView(3, 'TestPanel', rootTag, {
          style: { left: 48, top: 48, width: 480, height: 320, backgroundColor: '#2F6FDE',
                   opacity: 0.75 } });
        UIManager.setChildren(rootTag, [2]);
        UIManager.setChildren(2, [3]);
        Linking.addEventListener('url', () => {
          UIManager.updateView(3, 'TestPanel', { style: { width: 100 } });
          console.log('restyled');
        });
        console.log('rendered');
      });
    )JS";
    // The root tag passed here is 1, which the bundle receives as rootTag.
    instance_->start("Cards", root_, 1, NSURL::fileURLWithPath(bundle_.string()), nullptr);
    ASSERT_TRUE(waitForLog("rendered"));
    // Frames arrive after the "rendered" log, so setup also waits until view 3 reaches its styled
    // width of 480.
    ASSERT_TRUE(environment_.runUntil([&] {
      auto card = instance_->viewForTag(3);
      return card && card->frame().size.width == 480;
    }));
  }
  void TearDown() override {
    // The bundle file is removed before the base class tears down.
    std::filesystem::remove(bundle_);
    JavaScriptRuntimeTest::TearDown();
  }

  std::shared_ptr<rn::RCTRootView> root_ =
      std::make_shared<rn::RCTRootView>(CGRectMake(0, 0, 1280, 800));
  std::filesystem::path bundle_;
};

TEST_F(RCTInstanceLayoutTest, TheApplicationsViewsGetFramesAndLooksFromTheirStyle) {
  auto background = instance_->viewForTag(2);
  auto card = instance_->viewForTag(3);
  // The background style sets no lengths, so the view fills the 1280 by 800 root.
  EXPECT_EQ(background->frame(), CGRectMake(0, 0, 1280, 800));
  EXPECT_EQ(background->backgroundColor(), UIColor::colorWithHexString("#EEF1F5"));
  EXPECT_EQ(card->frame(), CGRectMake(48, 48, 480, 320));
  EXPECT_EQ(card->backgroundColor(), UIColor::colorWithHexString("#2F6FDE"));
  EXPECT_EQ(card->alpha(), 0.75);
}

TEST_F(RCTInstanceLayoutTest, AResizedRootLaysTheViewsOutAgain) {
  root_->setFrame(CGRectMake(0, 0, 1024, 768));
  // The check runs straight after setFrame, so resizing the root lays its views out again with no
  // explicit layout call.
  EXPECT_EQ(instance_->viewForTag(2)->frame(), CGRectMake(0, 0, 1024, 768));
}

TEST_F(RCTInstanceLayoutTest, AnUpdatedStyleReplacesTheWholeStyle) {
  // Emitting a URL fires the bundle's Linking listener, which restyles view 3.
  instance_->emitURL("talvorin://restyle");
  ASSERT_TRUE(waitForLog("restyled"));
  auto card = instance_->viewForTag(3);
  ASSERT_TRUE(environment_.runUntil([&] { return card->frame().size.width == 100; }));
  // The new style gives only a width, so left and top fall back to 0 and the height fills the
  // root's 800; the colour and opacity from the old style are cleared.
  EXPECT_EQ(card->frame(), CGRectMake(0, 0, 100, 800));
  EXPECT_EQ(card->backgroundColor(), std::nullopt);
  EXPECT_EQ(card->alpha(), 1.0);
}

}  // namespace
}  // namespace talvorin::test
