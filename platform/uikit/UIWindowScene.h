#pragma once

#include <memory>
#include <optional>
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
  // The scene's coordinate space: its window's while a display shows it, else its screen's, or
  // none.
  const UICoordinateSpace* coordinateSpace() const;
  // The size in points of the scene's window on a display; none while no display shows it.
  std::optional<CGSize> displayedSize() const { return displayedSpace_.size; }
  // Set by the display when it shows the scene and whenever its window is resized: the scene's
  // windows then fill it, as the windows of a desktop scene fill its one system window.
  void setDisplayedSize(std::optional<CGSize> size);
  // The same restrictions object on every call; none when the scene offers none.
  std::shared_ptr<UISceneSizeRestrictions> sizeRestrictions() const;
  // The live windows that belong to the scene, in the order they were made.
  std::vector<std::shared_ptr<UIWindow>> windows() const;

 private:
  struct DisplayedSpace final : UICoordinateSpace {
    std::optional<CGSize> size;
    CGRect bounds() const override { return CGRect{{0, 0}, size.value_or(CGSize{})}; }
  };

  std::shared_ptr<UIScreen> screen_;
  DisplayedSpace displayedSpace_;
  bool offersSizeRestrictions_;
  mutable std::shared_ptr<UISceneSizeRestrictions> sizeRestrictions_;
};
