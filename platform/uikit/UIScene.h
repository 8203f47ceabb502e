#pragma once

#include "platform/uikit/UIResponder.h"

enum class UISceneActivationState : int {
  unattached = -1,
  foregroundActive = 0,
  foregroundInactive = 1,
  background = 2,
};

// One instance of the application's user interface that the system has connected. Main thread
// only.
class UIScene : public UIResponder {
 public:
  explicit UIScene(UISceneActivationState state = UISceneActivationState::foregroundActive)
      : activationState_(state) {}

  UISceneActivationState activationState() const { return activationState_; }
  void setActivationState(UISceneActivationState state) { activationState_ = state; }

 private:
  UISceneActivationState activationState_;
};
