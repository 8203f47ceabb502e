#pragma once

#include <optional>
#include <string_view>

#include "platform/uikit/CGGeometry.h"

// A colour in sRGB with alpha, each component from 0 to 1. Nothing is drawn: views keep their
// colours so that they can be inspected.
struct UIColor {
  CGFloat red = 0;
  CGFloat green = 0;
  CGFloat blue = 0;
  CGFloat alpha = 1;

  // "#RRGGBB" or "#RRGGBBAA" (hexadecimal digits in either case); none for anything else.
  static std::optional<UIColor> colorWithHexString(std::string_view text);

  friend bool operator==(const UIColor&, const UIColor&) = default;
};
