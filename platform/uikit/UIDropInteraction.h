#pragma once

#include <memory>

#include "platform/uikit/UIDropInteractionDelegate.h"
#include "platform/uikit/UIInteraction.h"

// Makes its view a drop target: the platform (or UIDropSimulator) asks the delegate about every
// drag that reaches the view. Main thread only.
//
// Ownership: the view holds the interaction; the interaction holds its delegate weakly, so a
// view may be its own interaction's delegate without a cycle. A delegate that has gone is asked
// nothing.
class UIDropInteraction final : public UIInteraction {
 public:
  explicit UIDropInteraction(std::weak_ptr<UIDropInteractionDelegate> delegate)
      : delegate_(std::move(delegate)) {}
  static std::shared_ptr<UIDropInteraction> initWithDelegate(
      std::weak_ptr<UIDropInteractionDelegate> delegate) {
    return std::make_shared<UIDropInteraction>(std::move(delegate));
  }

  std::shared_ptr<UIDropInteractionDelegate> delegate() const { return delegate_.lock(); }

 private:
  std::weak_ptr<UIDropInteractionDelegate> delegate_;
};
