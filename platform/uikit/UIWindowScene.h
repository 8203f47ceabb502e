#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UICoordinateSpace.h"
#include "platform/uikit/UIScene.h"
#include "platform/uikit/UISceneSizeRestrictions.h"
#include "platform/uikit/UIScreen.h"

class UIWindow;

// A scene that shows windows on a screen. Whether it offers size restrictions is data, as it
// depends on the system (a desktop window can be resized, a full-screen one cannot). Main thread
// only; always owned by a shared_ptr.
class UIWindowScene final : public UIScene {
 public:
  struct Options {
    UISceneActivationState activationState = UISceneActivationState::foregroundActive;
    bool offersSizeRestrictions = true;
  };

  // A scene on the screen, which may be none (then it has no coordinate space).
  explicit UIWindowScene(std::shared_ptr<UIScreen> screen) : UIWindowScene(std::move(screen), {}) {}
  UIWindowScene(std::shared_ptr<UIScreen> screen, Options options)
      : UIScene(options.activationState),
        screen_(std::move(screen)),
        offersSizeRestrictions_(options.offersSizeRestrictions) {}

  std::shared_ptr<UIScreen> screen() const { return screen_; }
  // The scene's coordinate space: its screen's, or none.
  const UICoordinateSpace* coordinateSpace() const { return screen_.get(); }
  // The same restrictions object on every call; none when the scene offers none.
  std::shared_ptr<UISceneSizeRestrictions> sizeRestrictions() const;
  // The live windows that belong to the scene, in the order they were made.
  std::vector<std::shared_ptr<UIWindow>> windows() const;

 private:
  std::shared_ptr<UIScreen> screen_;
  bool offersSizeRestrictions_;
  mutable std::shared_ptr<UISceneSizeRestrictions> sizeRestrictions_;
};
