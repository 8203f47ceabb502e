/*
 * Works out a screen's bounds. A fixed-size screen returns its own size. The main screen tries
 * three sources in order on every call: the TALVORIN_SCREEN_SIZE variable, then the current
 * display, then the default size.
 */
#include "platform/uikit/UIScreen.h"

#include <charconv>
#include <cstdlib>

#include "platform/display/Display.h"
#include "platform/foundation/NoDestructor.h"

namespace {

std::optional<long> parsePositive(std::string_view text) {
  long value = 0;
  const char* end = text.data() + text.size();
  auto [next, error] = std::from_chars(text.data(), end, value);
  // The whole text must be digits that parse, within 1 to 100000. For example, "1280" passes;
  // "12a" stops before the end and is refused; "0", "-5" and "100001" fall outside the range.
  if (error != std::errc() || next != end || value <= 0 || value > 100'000) return std::nullopt;
  return value;
}

}  // namespace

std::shared_ptr<UIScreen> UIScreen::mainScreen() {
  // Never destroyed: any thread may ask for the screen while the process ends.
  static const NoDestructor<std::shared_ptr<UIScreen>> screen(
      std::shared_ptr<UIScreen>(new UIScreen(MainScreenTag{})));
  return *screen;
}

CGRect UIScreen::bounds() const {
  if (!isMain_) return CGRect{{0, 0}, size_};
  if (const char* value = std::getenv("TALVORIN_SCREEN_SIZE"); value != nullptr) {
    if (auto parsed = parseSize(value)) return CGRect{{0, 0}, *parsed};
  }
  return CGRect{{0, 0},
                display::currentDisplay().mainScreenSize().value_or(kDefaultMainScreenSize)};
}

std::optional<CGSize> UIScreen::parseSize(std::string_view text) {
  // Only the first 'x' splits the text. So "1280x800x2" leaves "800x2" for the height, which does
  // not parse to its end and is refused.
  const auto separator = text.find('x');
  if (separator == std::string_view::npos) return std::nullopt;
  auto width = parsePositive(text.substr(0, separator));
  auto height = parsePositive(text.substr(separator + 1));
  if (!width || !height) return std::nullopt;
  return CGSize{static_cast<CGFloat>(*width), static_cast<CGFloat>(*height)};
}
