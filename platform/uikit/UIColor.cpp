/*
 * Parses "#RRGGBB" or "#RRGGBBAA" into a UIColor, with alpha 1 when it is left out.
 */
#include "platform/uikit/UIColor.h"

#include <charconv>

std::optional<UIColor> UIColor::colorWithHexString(std::string_view text) {
  if (text.empty() || text.front() != '#' || (text.size() != 7 && text.size() != 9)) {
    return std::nullopt;
  }
  CGFloat components[4] = {0, 0, 0, 1};
  // Each hex pair fills the next component, so "#FF8000" gives 1, 128/255 ≈ 0.502 and 0.
  for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i) {
    const char* first = text.data() + 1 + 2 * i;
    unsigned value = 0;
    auto [end, error] = std::from_chars(first, first + 2, value, 16);
    // Both characters must be hex digits.
    if (error != std::errc() || end != first + 2) return std::nullopt;
    components[i] = static_cast<CGFloat>(value) / 255.0;
  }
  return UIColor{components[0], components[1], components[2], components[3]};
}
