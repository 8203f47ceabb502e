#pragma once

#include <memory>
#include <string_view>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSObject.h"

class UIViewController;

// A storyboard: Resources/<name>.storyboard of a bundle, a small JSON document that describes the
// initial view controller's view tree:
//
//   {"initialViewController": {"view": {
//       "class": "UIView",            a registered UIView class (optional, default "UIView")
//       "frame": [x, y, width, height],   optional: the main screen's bounds for the root view,
//                                          a zero rectangle for a subview
//       "alpha": 1.0, "hidden": false, "tag": 0,            optional
//       "backgroundColor": "#RRGGBB[AA]",                     optional, clear without
//       "autoresizingMask": ["flexibleLeftMargin", ...],      optional (UIViewAutoresizing names)
//       "text": "...", "textColor": "#..", "fontSize": 17,    a UILabel's, optional
//       "textAlignment": "left" | "center" | "right",
//       "image": "AppIcon",                                   a UIImageView's: a bundle image
//       "subviews": [ {...}, ... ]}}}                        optional, drawn in this order
//
// "initialViewController" may be left out (the storyboard then has none) and its "view" too (the
// controller makes a plain view). Any other key, a wrong type or an unknown class makes the whole
// document invalid. Main thread only.
class UIStoryboard final : public NSObject {
 public:
  struct Scene;

  // Reads and checks the storyboard of the bundle (none: the main bundle). None when the file is
  // missing, unreadable or invalid.
  static std::shared_ptr<UIStoryboard> storyboardWithName(std::string_view name,
                                                          std::shared_ptr<NSBundle> bundle);

  // A new controller on every call, whose view tree is made when its view is first asked for;
  // none when the storyboard has no initial view controller.
  std::shared_ptr<UIViewController> instantiateInitialViewController() const;

  explicit UIStoryboard(std::shared_ptr<const Scene> initialScene)
      : initialScene_(std::move(initialScene)) {}

 private:
  std::shared_ptr<const Scene> initialScene_;  // none: no initial view controller
};
