#pragma once

#include <limits>
#include <memory>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/CGGeometry.h"

class UIWindowScene;

// The smallest and largest size that the windows of one scene may take. Changing a limit resizes
// the scene's windows that fall outside it at once. Main thread only.
class UISceneSizeRestrictions final : public NSObject {
 public:
  static constexpr CGFloat kUnlimited = std::numeric_limits<CGFloat>::max();

  // The restrictions of the scene, which is referred to weakly.
  explicit UISceneSizeRestrictions(std::weak_ptr<UIWindowScene> scene) : scene_(std::move(scene)) {}

  CGSize minimumSize() const { return minimumSize_; }
  void setMinimumSize(CGSize size);
  // Unlimited in both directions unless set.
  CGSize maximumSize() const { return maximumSize_; }
  void setMaximumSize(CGSize size);

  // The size brought within the limits; where the limits cross, the minimum wins.
  CGSize clamp(CGSize size) const;

 private:
  void applyToWindows() const;

  std::weak_ptr<UIWindowScene> scene_;
  CGSize minimumSize_{0, 0};
  CGSize maximumSize_{kUnlimited, kUnlimited};
};
