#include "platform/uikit/UIScene.h"

#include <string>

#include "platform/foundation/NSNotificationCenter.h"

namespace {

// Unattached counts as background: a scene that connects comes to the foreground as one that
// returns from the background does.
bool isForeground(UISceneActivationState state) {
  return state == UISceneActivationState::foregroundActive ||
         state == UISceneActivationState::foregroundInactive;
}

}  // namespace

void UIScene::setActivationState(UISceneActivationState state) {
  const UISceneActivationState old = activationState_;
  if (state == old) return;
  auto& center = NSNotificationCenter::defaultCenter();
  // A scene not owned by a shared_ptr (only ever made so by tests) is posted as no object.
  const Id self = weak_from_this().lock();
  auto post = [&](std::string_view name) { center.postNotificationName(std::string(name), self); };

  if (!isForeground(old) && isForeground(state)) post(UISceneWillEnterForegroundNotification);
  if (old == UISceneActivationState::foregroundActive) post(UISceneWillDeactivateNotification);
  activationState_ = state;
  if (state == UISceneActivationState::foregroundActive) post(UISceneDidActivateNotification);
  if (state == UISceneActivationState::background) post(UISceneDidEnterBackgroundNotification);
}
