/*
 * Keeps a scene's size limits: each setter stores its limit, tells the current display, then
 * re-sets the frame of every window of the scene.
 */
#include "platform/uikit/UISceneSizeRestrictions.h"

#include <algorithm>

#include "platform/display/Display.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowScene.h"

void UISceneSizeRestrictions::setMinimumSize(CGSize size) {
  minimumSize_ = size;
  applyToWindows();
}

void UISceneSizeRestrictions::setMaximumSize(CGSize size) {
  maximumSize_ = size;
  applyToWindows();
}

CGSize UISceneSizeRestrictions::clamp(CGSize size) const {
  // The maximum is applied first, so the minimum wins when it exceeds the maximum: width 500 with
  // minimum 300 and maximum 200 gives 300.
  return CGSize{std::max(std::min(size.width, maximumSize_.width), minimumSize_.width),
                std::max(std::min(size.height, maximumSize_.height), minimumSize_.height)};
}

void UISceneSizeRestrictions::applyToWindows() const {
  auto scene = scene_.lock();
  if (!scene) return;
  display::currentDisplay().sceneSizeRestrictionsDidChange(*scene);
  // Setting the frame again brings it within the new limits.
  for (const auto& window : scene->windows()) window->setFrame(window->frame());
}
