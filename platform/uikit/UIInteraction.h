#pragma once

#include <memory>

#include "platform/foundation/NSObject.h"

class UIView;

// Something a view carries that handles a kind of user interaction (a drop interaction, say).
// The view holds its interactions strongly; an interaction refers back to its view weakly.
class UIInteraction : public NSObject {
 public:
  std::shared_ptr<UIView> view() const { return view_.lock(); }

 private:
  friend class UIView;
  std::weak_ptr<UIView> view_;
};
