/*
 * Runs the screenshot control command made by makeScreenshotCommand against a 64 by 48 scene
 * holding one red window. SetUp sets that scene as the application's main window scene, and
 * TearDown disconnects it. The handler takes a path and replies "ok" after writing a PNG, or
 * replies with a line starting "error" that says why nothing was written.
 */
#include "platform/display/ScreenshotCommand.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowScene.h"
#include "tests/support/ScopedTemporaryDirectory.h"
#include "tests/support/TaskEnvironment.h"

namespace {

class ScreenshotCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIApplication::sharedApplication()->setMainWindowScene(scene);
    window->setWindowScene(scene);
    window->setBackgroundColor(UIColor{1, 0, 0, 1});
    window->setHidden(false);
  }
  void TearDown() override { UIApplication::sharedApplication()->disconnectScene(scene); }

  talvorin::test::TaskEnvironment environment;
  talvorin::test::ScopedTemporaryDirectory directory;
  std::shared_ptr<UIWindowScene> scene =
      std::make_shared<UIWindowScene>(std::make_shared<UIScreen>(CGSize{64, 48}));
  std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 64, 48));
  // Built once per test; the later disconnect changes its reply, so it reads the main scene at
  // each call.
  ControlCommandTable::Handler command = display::makeScreenshotCommand();
};

TEST_F(ScreenshotCommandTest, WritesTheMainSceneAsDrawnAtItsSize) {
  const auto path = (directory.path() / "shot.png").string();
  EXPECT_EQ(command(path), "ok");
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), 64);
  EXPECT_EQ(cairo_image_surface_get_height(image), 48);
  const auto* pixel = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image));
  // The mask drops the alpha byte of cairo's ARGB32 word, leaving red in bits 16–23: the first
  // pixel is the window's pure red.
  EXPECT_EQ(*pixel & 0xffffffU, 0xff0000U);
  cairo_surface_destroy(image);
}

TEST_F(ScreenshotCommandTest, RefusesWhatItCannotWriteAndSaysWhy) {
  struct Case {
    std::string argument;
    std::string reply;
  };
  // An empty path and a relative path get the same reply; a missing directory gets the system's
  // error text after the full path.
  const Case cases[] = {
      {"", "error screenshot takes an absolute path"},
      {"shot.png", "error screenshot takes an absolute path"},
      {directory.path().string() + "/missing/shot.png",
       "error the screenshot cannot be written to " + directory.path().string() +
           "/missing/shot.png: No such file or directory"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.argument);
    EXPECT_EQ(command(testCase.argument), testCase.reply);
  }
  // With no main scene, even a writable path is refused.
  UIApplication::sharedApplication()->disconnectScene(scene);
  EXPECT_EQ(command(directory.path().string() + "/shot.png"),
            "error the screenshot cannot be written to " + directory.path().string() +
                "/shot.png: the application has no window scene");
}

}  // namespace
