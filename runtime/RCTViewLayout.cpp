/*
 * Turns element props into RCTViewStyle values and applies them by tag. setStyle stores a style
 * and sets colour and opacity at once. layoutTree later walks the view tree and gives each styled
 * element its frame. A view whose tag has no stored style is skipped together with everything
 * under it.
 */
#include "runtime/RCTViewLayout.h"

#include <cmath>
#include <vector>

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNull.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"

namespace rn {
namespace {

std::optional<CGFloat> lengthIn(const NSDictionary& style, std::string_view key) {
  auto number = std::dynamic_pointer_cast<NSNumber>(style.objectForKey(key));
  // Booleans are NSNumbers too, so they are refused here; a width of -5 or NaN also gives none,
  // and the view then fills its parent that way.
  if (!number || number->isBoolean()) return std::nullopt;
  const double value = number->doubleValue();
  if (!std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<RCTViewStyle> RCTViewStyle::fromProps(const Id& props) {
  auto dictionary = std::dynamic_pointer_cast<NSDictionary>(props);
  if (!dictionary) return std::nullopt;
  const auto& entries = dictionary->entries();
  // An absent key means no change, while a present "style" that is not a dictionary, null or a
  // string alike, gives an empty style that clears everything.
  if (entries.find("style") == entries.end()) return std::nullopt;
  RCTViewStyle result;
  auto style = std::dynamic_pointer_cast<NSDictionary>(dictionary->objectForKey("style"));
  if (!style) return result;
  result.left = lengthIn(*style, "left");
  result.top = lengthIn(*style, "top");
  result.width = lengthIn(*style, "width");
  result.height = lengthIn(*style, "height");
  if (auto color = std::dynamic_pointer_cast<NSString>(style->objectForKey("backgroundColor"))) {
    result.backgroundColor = UIColor::colorWithHexString(color->value());
  }
  if (auto opacity = std::dynamic_pointer_cast<NSNumber>(style->objectForKey("opacity"));
      opacity && !opacity->isBoolean() && std::isfinite(opacity->doubleValue())) {
    // Clamped: 1.5 becomes 1 and -0.2 becomes 0.
    result.opacity = std::clamp(opacity->doubleValue(), 0.0, 1.0);
  }
  return result;
}

void RCTViewLayout::setStyle(long tag, UIView& view, const RCTViewStyle& style) {
  // Replaces the whole earlier style for the tag.
  styles_[tag] = style;
  view.setBackgroundColor(style.backgroundColor);
  // A style without opacity resets the view to fully opaque.
  view.setAlpha(style.opacity.value_or(1.0));
}

void RCTViewLayout::layoutTree(const UIView& root) const {
  // A stack of its own, not recursion: the JavaScript application decides how deep the tree is.
  std::vector<const UIView*> parents{&root};
  while (!parents.empty()) {
    const UIView& parent = *parents.back();
    parents.pop_back();
    const CGSize size = parent.bounds().size;
    for (const auto& child : parent.subviews()) {
      auto style = styles_.find(child->tag());
      if (style == styles_.end()) continue;  // not an element of the application
      const RCTViewStyle& s = style->second;
      const CGFloat x = s.left.value_or(0);
      const CGFloat y = s.top.value_or(0);
      // In a 300 by 200 parent, left 20 with no top, width or height gives (20, 0, 280, 200); left
      // 400 gives width 0, never a negative one.
      child->setFrame(CGRectMake(x, y, s.width.value_or(std::max<CGFloat>(0, size.width - x)),
                                 s.height.value_or(std::max<CGFloat>(0, size.height - y))));
      // Only styled children are visited further.
      parents.push_back(child.get());
    }
  }
}

}  // namespace rn
