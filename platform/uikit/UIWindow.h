#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UIView.h"

class UIViewController;
class UIWindowScene;

// The stacking level of a window: higher levels lie above lower ones.
using UIWindowLevel = CGFloat;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0.0;
inline constexpr UIWindowLevel UIWindowLevelStatusBar = 1000.0;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000.0;

// A window: the root of a view hierarchy, shown in a scene. A display draws the visible windows of
// a scene as layers of the scene's one top-level window, by level. Main thread only; always owned
// by a shared_ptr.
//
// A new window starts hidden and joins the application's main window scene, when there is one
// (UIApplication::mainWindowScene), as the windows of a desktop application join its scene.
// Its frame is kept within the size restrictions of its scene; while a display shows the scene,
// the window fills the scene's top-level window whatever frame it is given.
//
// Ownership: the window owns its root view controller; it refers to its scene weakly (the
// application keeps its connected scenes). Every live window is listed by allWindows().
class UIWindow : public UIView {
 public:
  explicit UIWindow(CGRect frame);
  UIWindow() : UIWindow(CGRectZero) {}
  ~UIWindow() override;

  static std::shared_ptr<UIWindow> initWithFrame(CGRect frame) {
    return std::make_shared<UIWindow>(frame);
  }

  // The live windows of the process, in the order they were made.
  static std::vector<std::shared_ptr<UIWindow>> allWindows();
  // The window that receives keyboard and menu events; none when no window is key.
  static std::shared_ptr<UIWindow> keyWindow();

  void setFrame(CGRect frame) override;
  // Hiding the key window leaves the application without a key window.
  void setHidden(bool hidden) override;

  // None when the window belongs to no scene, or its scene is gone.
  std::shared_ptr<UIWindowScene> windowScene() const { return windowScene_.lock(); }
  void setWindowScene(const std::shared_ptr<UIWindowScene>& scene);

  UIWindowLevel windowLevel() const { return windowLevel_; }
  void setWindowLevel(UIWindowLevel level);

  // Installs the controller's view (loading it) as the window's content, filling the window, in
  // place of the former root view controller's view.
  std::shared_ptr<UIViewController> rootViewController() const { return rootViewController_; }
  void setRootViewController(std::shared_ptr<UIViewController> controller);

  // Shows the window and makes it the key window, taking that from the former key window.
  void makeKeyAndVisible();
  bool isKeyWindow() const;

 private:
  void fitRootViewToBounds();

  std::weak_ptr<UIWindowScene> windowScene_;
  UIWindowLevel windowLevel_ = UIWindowLevelNormal;
  std::shared_ptr<UIViewController> rootViewController_;
  std::weak_ptr<UIView> rootView_;
};
