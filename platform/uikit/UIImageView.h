#pragma once

#include <memory>

#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIView.h"

// A view that shows an image scaled to fill its bounds. Main thread only.
class UIImageView : public UIView {
 public:
  using UIView::UIView;

  // None: nothing but the background is drawn.
  const std::shared_ptr<UIImage>& image() const { return image_; }
  void setImage(std::shared_ptr<UIImage> image);

 private:
  std::shared_ptr<UIImage> image_;
};
