#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UICoordinateSpace.h"

// A screen: its size in points. The main screen is the monitor that the display opens the
// application's window on, 1440 by 900 points without one; the environment variable
// TALVORIN_SCREEN_SIZE, "<width>x<height>" (for example "1280x800"), overrides both. It is read on
// every call, so tests can change it. Safe from any thread.
class UIScreen final : public NSObject, public UICoordinateSpace {
 public:
  static constexpr CGSize kDefaultMainScreenSize{1440, 900};

  // A screen of a fixed size (for tests and extra displays).
  explicit UIScreen(CGSize size) : size_(size) {}

  static std::shared_ptr<UIScreen> mainScreen();

  // The whole screen, at the origin.
  CGRect bounds() const override;

  // "<width>x<height>" with two positive whole numbers; none for anything else.
  static std::optional<CGSize> parseSize(std::string_view text);

 private:
  struct MainScreenTag {};
  explicit UIScreen(MainScreenTag) : isMain_(true) {}

  CGSize size_;
  bool isMain_ = false;
};
