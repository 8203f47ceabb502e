#include "platform/uikit/UIView.h"

#include <algorithm>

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
