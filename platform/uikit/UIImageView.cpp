/*
 * Stores the image, then marks the view for redisplay.
 */
#include "platform/uikit/UIImageView.h"

void UIImageView::setImage(std::shared_ptr<UIImage> image) {
  image_ = std::move(image);
  setNeedsDisplay();
}
