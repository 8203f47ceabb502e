#pragma once

#include <functional>

#include "platform/uikit/UIView.h"

namespace rn {

// The view a JavaScript application renders into. It tells its runtime when its size changed
// (its window was resized), so that the application's views are laid out again. Main thread only.
class RCTRootView final : public UIView {
 public:
  using UIView::UIView;

  // Called after every change of size; empty: nothing is called.
  void setLayoutHandler(std::function<void()> handler) { layoutHandler_ = std::move(handler); }

 protected:
  void layoutSubviews() override {
    if (layoutHandler_) layoutHandler_();
  }

 private:
  std::function<void()> layoutHandler_;
};

}  // namespace rn
