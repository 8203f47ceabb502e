/*
 * Answers a scene's queries from shared state. The window list filters the process-wide list by
 * scene, and the coordinate space and window frames follow the displayed size.
 */
#include "platform/uikit/UIWindowScene.h"

#include <algorithm>

#include "platform/uikit/UIWindow.h"

std::shared_ptr<UISceneSizeRestrictions> UIWindowScene::sizeRestrictions() const {
  if (!offersSizeRestrictions_) return nullptr;
  // Created on the first call and cached in the mutable member, so later calls return the same
  // object. The casts only recover a non-const owning pointer inside this const method.
  if (!sizeRestrictions_) {
    auto self = std::const_pointer_cast<UIWindowScene>(
        std::static_pointer_cast<const UIWindowScene>(shared_from_this()));
    sizeRestrictions_ = std::make_shared<UISceneSizeRestrictions>(self);
  }
  return sizeRestrictions_;
}

std::vector<std::shared_ptr<UIWindow>> UIWindowScene::windows() const {
  auto windows = UIWindow::allWindows();
  std::erase_if(windows,
                [this](const auto& window) { return window->windowScene().get() != this; });
  return windows;
}

const UICoordinateSpace* UIWindowScene::coordinateSpace() const {
  if (displayedSpace_.size) return &displayedSpace_;
  return screen_.get();
}

void UIWindowScene::setDisplayedSize(std::optional<CGSize> size) {
  displayedSpace_.size = size;
  if (!size) return;
  // A size of 800 by 600 gives every window the frame (0, 0, 800, 600); clearing the size leaves
  // frames untouched.
  for (const auto& window : windows()) window->setFrame(CGRect{{0, 0}, *size});
}
