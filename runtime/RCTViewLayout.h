#pragma once

#include <map>
#include <memory>
#include <optional>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIView.h"

namespace rn {

// What an element's props' "style" says about its place and look. Lengths are points; a length
// that is left out lets the view fill its parent in that direction.
struct RCTViewStyle {
  std::optional<CGFloat> left = std::nullopt;
  std::optional<CGFloat> top = std::nullopt;
  std::optional<CGFloat> width = std::nullopt;
  std::optional<CGFloat> height = std::nullopt;
  std::optional<UIColor> backgroundColor = std::nullopt;  // "#RRGGBB" or "#RRGGBBAA"
  std::optional<CGFloat> opacity = std::nullopt;          // 0 to 1

  // The style in props (their Foundation form): none when the props do not mention "style" (an
  // update that leaves it as it was); an empty style for a "style" of null. Entries of the wrong
  // type or out of range (negative or non-finite lengths, an unreadable colour) are left out.
  static std::optional<RCTViewStyle> fromProps(const Id& props);

  friend bool operator==(const RCTViewStyle&, const RCTViewStyle&) = default;
};

// The runtime's whole layout, and all it does: the root view fills its window (the window sees to
// that), every other view of the JavaScript application fills its parent unless its style gives
// left, top, width or height, which it then follows. backgroundColor and opacity are set on the
// view. Main thread only; kept apart from the element table, by tag.
class RCTViewLayout {
 public:
  // Remembers the element's style and shows its colour and opacity on the view.
  void setStyle(long tag, UIView& view, const RCTViewStyle& style);
  void forget(long tag) { styles_.erase(tag); }

  // Gives every element view under the root its frame, the root's own frame being given.
  void layoutTree(const UIView& root) const;

 private:
  std::map<long, RCTViewStyle> styles_;
};

}  // namespace rn
