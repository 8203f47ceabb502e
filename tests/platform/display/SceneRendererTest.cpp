/*
 * Renders window scenes to cairo image surfaces with SceneRenderer and reads single pixels back to
 * check stacking, visibility, alpha, view order, animated fades, text, images and bad input. The
 * fixture owns one 40 by 30 scene on a mock-clock task environment. makeWindow adds visible
 * windows to it, render() draws the scene at the clock's present, and pixelAt() decodes a pixel
 * from the last surface drawn. Colours are compared exactly where nothing is blended and with
 * near() where compositing rounds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/SceneRenderer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowScene.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScopedTemporaryDirectory.h"
#include "tests/support/TaskEnvironment.h"

namespace {

using namespace std::chrono_literals;

// Channel values from 0 to 255; alpha is not read back.
struct Pixel {
  int red;
  int green;
  int blue;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

std::ostream& operator<<(std::ostream& out, const Pixel& pixel) {
  return out << "(" << pixel.red << ", " << pixel.green << ", " << pixel.blue << ")";
}

// Within rounding of cairo's 8-bit compositing.
bool near(const Pixel& a, const Pixel& b) {
  // A tolerance of 2 per channel absorbs the rounding of fractional results such as 191.25 or
  // 63.75.
  return std::abs(a.red - b.red) <= 2 && std::abs(a.green - b.green) <= 2 &&
         std::abs(a.blue - b.blue) <= 2;
}

constexpr Pixel kBlack{0, 0, 0};
constexpr Pixel kRed{255, 0, 0};
constexpr Pixel kGreen{0, 255, 0};
constexpr Pixel kBlue{0, 0, 255};
constexpr Pixel kWhite{255, 255, 255};

// Maps 0–255 channels to the 0–1 components UIColor takes, always opaque; for example 255 becomes
// 1.0.
UIColor color(const Pixel& pixel) {
  return UIColor{pixel.red / 255.0, pixel.green / 255.0, pixel.blue / 255.0, 1.0};
}

class SceneRendererTest : public ::testing::Test {
 protected:
  // Each window gets the scene's full 40 by 30 frame, so the topmost visible one decides every
  // pixel not covered by views.
  std::shared_ptr<UIWindow> makeWindow(UIWindowLevel level, const Pixel& background) {
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 40, 30));
    window->setWindowScene(scene);
    window->setWindowLevel(level);
    window->setBackgroundColor(color(background));
    window->setHidden(false);
    return window;
  }

  // Draws the scene at the mock clock's present and answers the pixel at the point.
  Pixel pixelAt(int x, int y) {
    // Renders only if nothing has been drawn yet; otherwise the last surface is read, so a test
    // that changes the scene after a render must call render() again.
    if (!surface) render();
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // Cairo's ARGB32 format keeps each pixel as one native-endian 32-bit word, 4 bytes per column
    // and stride bytes per row, with red in bits 16–23, green in 8–15 and blue in 0–7.
    const auto word = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
    return Pixel{int((word >> 16) & 0xff), int((word >> 8) & 0xff), int(word & 0xff)};
  }
  void render() {
    surface = renderer.renderScene(*scene, CGSize{40, 30}, environment.clock().now());
    ASSERT_EQ(cairo_surface_status(surface.get()), CAIRO_STATUS_SUCCESS);
  }

  talvorin::test::TaskEnvironment environment;
  std::shared_ptr<UIWindowScene> scene =
      std::make_shared<UIWindowScene>(std::make_shared<UIScreen>(CGSize{40, 30}));
  display::SceneRenderer renderer;
  display::CairoSurface surface;
};

TEST_F(SceneRendererTest, WindowsStackByLevelThenByTheOrderTheyWereMade) {
  struct Case {
    std::string name;
    std::vector<std::pair<UIWindowLevel, Pixel>> windows;  // in the order they are made
    Pixel shown;
  };
  // Level 2000 draws above 0, and 2001 above 2000 even when made first; with no window the scene
  // draws black. Each pass makes fresh windows in its own vector.
  const Case cases[] = {
      {"higher level above", {{2000, kRed}, {0, kGreen}}, kRed},
      {"later made above at equal level", {{0, kRed}, {0, kGreen}}, kGreen},
      {"alert plus one above alert", {{2001, kBlue}, {2000, kRed}, {0, kGreen}}, kBlue},
      {"no window: the top-level window is black", {}, kBlack},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    std::vector<std::shared_ptr<UIWindow>> windows;
    for (const auto& [level, background] : testCase.windows) {
      windows.push_back(makeWindow(level, background));
    }
    // Renders explicitly because pixelAt() would otherwise reuse the previous case's surface.
    render();
    EXPECT_EQ(pixelAt(20, 15), testCase.shown);
  }
}

TEST_F(SceneRendererTest, HiddenWindowsAndWindowsOfOtherScenesAreNotDrawn) {
  auto below = makeWindow(0, kGreen);
  auto hidden = makeWindow(10, kRed);
  hidden->setHidden(true);
  auto elsewhere = makeWindow(20, kBlue);
  // A scene on no screen: the window leaves this test's scene, and its blue must not cover the
  // green.
  elsewhere->setWindowScene(std::make_shared<UIWindowScene>(nullptr));
  EXPECT_EQ(pixelAt(5, 5), kGreen);
}

TEST_F(SceneRendererTest, AWindowsAlphaLetsTheWindowsBelowShowThrough) {
  auto below = makeWindow(0, kWhite);
  auto above = makeWindow(1, kBlack);
  above->setAlpha(0.25);
  // Black at 0.25 over white gives 255 × 0.75 = 191.25 per channel, near 191.
  EXPECT_TRUE(near(pixelAt(5, 5), Pixel{191, 191, 191})) << pixelAt(5, 5);
}

TEST_F(SceneRendererTest, ViewsFillTheirFramesAboveTheirSuperviewInOrder) {
  auto window = makeWindow(0, kWhite);
  auto first = std::make_shared<UIView>(CGRectMake(10, 10, 10, 10));
  first->setBackgroundColor(color(kRed));
  auto second = std::make_shared<UIView>(CGRectMake(15, 10, 10, 10));
  second->setBackgroundColor(color(kGreen));
  auto nested = std::make_shared<UIView>(CGRectMake(2, 2, 3, 3));  // in first's coordinates
  nested->setBackgroundColor(color(kBlue));
  auto clear = std::make_shared<UIView>(CGRectMake(0, 0, 40, 30));  // no colour: draws nothing
  first->addSubview(nested);
  window->addSubview(first);
  window->addSubview(second);
  window->addSubview(clear);
  EXPECT_EQ(pixelAt(11, 11), kRed);
  // nested sits at 12–15 in window coordinates: first's origin 10 plus its own 2.
  EXPECT_EQ(pixelAt(12, 12), kBlue);
  EXPECT_EQ(pixelAt(17, 15), kGreen) << "the later sibling covers the earlier";
  // (30, 5) lies outside every coloured view, and the clear view draws nothing, so the window's
  // white shows.
  EXPECT_EQ(pixelAt(30, 5), kWhite);
}

TEST_F(SceneRendererTest, AlphaMultipliesDownTheTreeAndHiddenViewsTakeTheirSubviewsAlong) {
  auto window = makeWindow(0, kBlack);
  auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 20, 30));
  parent->setAlpha(0.5);
  auto child = std::make_shared<UIView>(CGRectMake(0, 0, 20, 30));
  child->setAlpha(0.5);
  child->setBackgroundColor(color(kWhite));
  parent->addSubview(child);
  auto hidden = std::make_shared<UIView>(CGRectMake(20, 0, 20, 30));
  hidden->setHidden(true);
  auto insideHidden = std::make_shared<UIView>(CGRectMake(0, 0, 20, 30));
  insideHidden->setBackgroundColor(color(kWhite));
  hidden->addSubview(insideHidden);
  window->addSubview(parent);
  window->addSubview(hidden);
  // The alphas multiply to 0.5 × 0.5 = 0.25, so white over black gives 255 × 0.25 = 63.75, near
  // 64.
  EXPECT_TRUE(near(pixelAt(5, 5), Pixel{64, 64, 64})) << pixelAt(5, 5);
  // The hidden view's white subview is not drawn, though it has no hidden flag of its own.
  EXPECT_EQ(pixelAt(30, 5), kBlack);
}

TEST_F(SceneRendererTest, AFadeIsDrawnBetweenItsEndsInItsMiddleFrame) {
  auto main = makeWindow(0, kWhite);
  auto overlay = makeWindow(2001, kBlack);
  auto content = std::make_shared<UIView>(CGRectMake(0, 0, 40, 30));
  content->setBackgroundColor(color(kBlue));
  overlay->addSubview(content);
  UIView::animateWithDuration(
      0.3, [&] { content->setAlpha(0.0); }, nullptr);
  EXPECT_EQ(content->alpha(), 0.0) << "the model holds the new value at once";

  // Each render takes the clock's present, so the frames fall at 0, 150 and 300 ms of the 0.3 s
  // fade.
  render();
  const Pixel start = pixelAt(5, 5);
  environment.fastForwardBy(150ms);
  render();
  const Pixel middle = pixelAt(5, 5);
  environment.fastForwardBy(150ms);
  render();
  const Pixel end = pixelAt(5, 5);

  EXPECT_EQ(start, kBlue);
  // Half-way the content's alpha is 0.5: blue 255 × 0.5 = 127.5 over the overlay's black, near
  // 128.
  EXPECT_TRUE(near(middle, Pixel{0, 0, 128})) << middle;
  EXPECT_EQ(end, kBlack) << "the overlay window's own background stays";
}

TEST_F(SceneRendererTest, AFadeCutShortIsDrawnAtItsNewValueAtOnce) {
  auto window = makeWindow(0, kBlack);
  auto content = std::make_shared<UIView>(CGRectMake(0, 0, 40, 30));
  content->setBackgroundColor(color(kWhite));
  window->addSubview(content);
  UIView::animateWithDuration(
      1.0, [&] { content->setAlpha(0.0); }, [](bool) {});
  environment.fastForwardBy(100ms);
  // Removed 100 ms into a one-second fade, the drawn alpha jumps to the model's 0, so the window's
  // black shows rather than nearly white.
  content->removeAllAnimations();
  render();
  EXPECT_EQ(pixelAt(5, 5), kBlack);
}

TEST_F(SceneRendererTest, LabelsDrawTheirTextAndImageViewsTheirImageScaledToTheirBounds) {
  talvorin::test::ScopedTemporaryDirectory directory;
  const auto png = talvorin::test::writePNG(directory.path() / "solid.png", 4, 4);  // #3366CC
  auto window = makeWindow(0, kBlack);
  auto imageView = std::make_shared<UIImageView>(CGRectMake(0, 0, 20, 30));
  imageView->setImage(UIImage::imageWithContentsOfFile(png.string()));
  auto label = std::make_shared<UILabel>(CGRectMake(20, 0, 20, 30));
  label->setText("\u2588\u2588");  // full blocks: pixels of the text colour, whatever the font
  label->setTextColor(color(kRed));
  label->setFontSize(20);
  window->addSubview(imageView);
  window->addSubview(label);
  render();
  // The 4 by 4 image stretched to 20 by 30 shows its colour near opposite corners of the image
  // view.
  EXPECT_EQ(pixelAt(1, 1), (Pixel{0x33, 0x66, 0xcc}));
  EXPECT_EQ(pixelAt(18, 28), (Pixel{0x33, 0x66, 0xcc}));
  int textPixels = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 20; x < 40; ++x) textPixels += pixelAt(x, y) == kRed ? 1 : 0;
  }
  // More than 20 of the 600 pixels in the label's half must be exactly red, a count that holds
  // whatever the glyph sizes.
  EXPECT_GT(textPixels, 20);
}

TEST_F(SceneRendererTest, AnUnreadableImageOrAnAbsurdSizeDrawsNothingAndDoesNotFail) {
  auto window = makeWindow(0, kBlack);
  auto imageView = std::make_shared<UIImageView>(CGRectMake(0, 0, 20, 30));
  imageView->setImage(
      std::make_shared<UIImage>(CGSize{4, 4}, 1, UIImageOrientation::up, "/nonexistent/image.png"));
  auto huge = std::make_shared<UIImageView>(CGRectMake(0, 0, 1e9, 1e9));
  huge->setImage(
      std::make_shared<UIImage>(CGSize{4, 4}, 1, UIImageOrientation::up, "/nonexistent/image.png"));
  window->addSubview(imageView);
  window->addSubview(huge);
  // Neither the unreadable file nor the billion-point view draws anything or stops the render, so
  // the window stays black.
  EXPECT_EQ(pixelAt(5, 5), kBlack);
  // A 1e9 by 1e9 surface cannot be made; the renderer answers with a surface in an error state
  // instead of throwing.
  EXPECT_NE(cairo_surface_status(
                renderer.renderScene(*scene, CGSize{1e9, 1e9}, environment.clock().now()).get()),
            CAIRO_STATUS_SUCCESS);
}

TEST_F(SceneRendererTest, AViewTreeDeeperThanTheStackAllowsForRecursionIsDrawn) {
  auto window = makeWindow(0, kBlack);
  std::shared_ptr<UIView> parent = window;
  // Only the deepest of 100 000 nested full-size views is coloured.
  for (int depth = 0; depth < 100'000; ++depth) {
    auto child = std::make_shared<UIView>(CGRectMake(0, 0, 40, 30));
    parent->addSubview(child);
    parent = child;
  }
  parent->setBackgroundColor(color(kGreen));
  EXPECT_EQ(pixelAt(5, 5), kGreen);
  // Taken apart from the bottom, so that the views' own destruction does not recurse either.
  while (parent != window) {
    auto up = parent->superview();
    parent->removeFromSuperview();
    parent = up;
  }
}

}  // namespace
