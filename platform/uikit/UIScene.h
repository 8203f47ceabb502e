#pragma once

#include <string_view>

#include "platform/uikit/UIResponder.h"

enum class UISceneActivationState : int {
  unattached = -1,
  foregroundActive = 0,
  foregroundInactive = 1,
  background = 2,
};

// Posted to the default notification centre, with the scene as object, as its activation state
// changes. The "Will" ones are posted before the scene takes its new state, the "Did" ones after.
inline constexpr std::string_view UISceneWillEnterForegroundNotification =
    "UISceneWillEnterForegroundNotification";
inline constexpr std::string_view UISceneDidActivateNotification = "UISceneDidActivateNotification";
inline constexpr std::string_view UISceneWillDeactivateNotification =
    "UISceneWillDeactivateNotification";
inline constexpr std::string_view UISceneDidEnterBackgroundNotification =
    "UISceneDidEnterBackgroundNotification";

// One instance of the application's user interface that the system has connected. Main thread
// only.
class UIScene : public UIResponder {
 public:
  explicit UIScene(UISceneActivationState state = UISceneActivationState::foregroundActive)
      : activationState_(state) {}

  UISceneActivationState activationState() const { return activationState_; }
  // Takes the state and posts the notifications of the change; setting the same state posts
  // nothing.
  void setActivationState(UISceneActivationState state);

 private:
  UISceneActivationState activationState_;
};
