#include "platform/uikit/UIView.h"

#include <algorithm>
#include <chrono>

#include "platform/dispatch/Dispatch.h"

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
  if (!view || view.get() == this) return;
  view->removeFromSuperview();
  view->superview_ = std::static_pointer_cast<UIView>(shared_from_this());
  subviews_.push_back(view);
}

void UIView::removeFromSuperview() {
  auto parent = superview_.lock();
  superview_.reset();
  if (!parent) return;
  auto& siblings = parent->subviews_;
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                [this](const auto& v) { return v.get() == this; }),
                 siblings.end());
}

void UIView::addInteraction(const std::shared_ptr<UIInteraction>& interaction) {
  if (!interaction) return;
  interaction->view_ = std::static_pointer_cast<UIView>(shared_from_this());
  interactions_.push_back(interaction);
}

void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool finished)> completion) {
  if (animations) animations();
  if (!completion) return;
  // Longer than any animation, and far inside the range of the dispatch clock.
  constexpr double kLongestDuration = 1e6;
  const double seconds = duration > 0 ? std::min(duration, kLongestDuration) : 0.0;
  const auto delay =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, delay.count()), dispatch_get_main_queue(),
                 [completion = std::move(completion)] { completion(true); });
}
