/*
 * Checks that UIScreen::mainScreen takes its size from TALVORIN_SCREEN_SIZE, falling back to 1440
 * by 900, and that the one shared screen rereads the setting whenever its bounds are asked for.
 */
#include "platform/uikit/UIScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

class UIScreenTest : public ::testing::Test {
 protected:
  // Unsets the variable so that later tests see the default size.
  void TearDown() override { unsetenv("TALVORIN_SCREEN_SIZE"); }
};

TEST_F(UIScreenTest, MainScreenSizeComesFromTheEnvironmentOrTheDefault) {
  struct Case {
    const char* setting;  // null: unset
    CGSize expected;
  };
  // Only the exact form WIDTHxHEIGHT with positive whole numbers is taken. An empty value, a
  // missing part, zero, a sign, a third dimension, a fraction or a leading space all fall back to
  // the default.
  const Case cases[] = {
      {nullptr, {1440, 900}},      {"1280x800", {1280, 800}}, {"3840x2160", {3840, 2160}},
      {"", {1440, 900}},           {"1280", {1440, 900}},     {"1280x", {1440, 900}},
      {"x800", {1440, 900}},       {"0x800", {1440, 900}},    {"-1280x800", {1440, 900}},
      {"1280x800x2", {1440, 900}}, {"12.5x800", {1440, 900}}, {" 1280x800", {1440, 900}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    if (c.setting) {
      setenv("TALVORIN_SCREEN_SIZE", c.setting, 1);
    } else {
      unsetenv("TALVORIN_SCREEN_SIZE");
    }
    EXPECT_EQ(UIScreen::mainScreen()->bounds(), (CGRect{{0, 0}, c.expected}));
  }
}

TEST_F(UIScreenTest, MainScreenIsOneObjectAndFollowsTheSettingOnEveryCall) {
  auto screen = UIScreen::mainScreen();
  EXPECT_EQ(screen, UIScreen::mainScreen());
  // Set after the screen was fetched, yet the same object reports the new size.
  setenv("TALVORIN_SCREEN_SIZE", "800x600", 1);
  EXPECT_EQ(screen->bounds().size, (CGSize{800, 600}));
  EXPECT_EQ(UIScreen(CGSize{100, 50}).bounds(), CGRectMake(0, 0, 100, 50))
      << "a screen of its own size ignores the setting";
}

}  // namespace
