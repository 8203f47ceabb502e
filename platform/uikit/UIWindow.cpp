/*
 * Keeps a process-wide list of live windows and the key window under one mutex, and fits each
 * window's frame to its scene. A scene with a displayed size forces the window to that size at the
 * origin; otherwise the scene's size restrictions clamp the requested size. The root view
 * controller's view is added as a subview and fitted to the window's bounds on every frame change.
 * Windows start hidden, and hiding the key window clears it.
 */
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <mutex>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindowScene.h"

namespace {

// Windows are made and destroyed on the main thread, but the list may be read from elsewhere
// (the command line, tests), so it is locked.
struct WindowList {
  std::mutex mutex;
  std::vector<UIWindow*> windows;  // in creation order; each removes itself when destroyed
  const UIWindow* keyWindow = nullptr;
};

WindowList& windowList() {
  static WindowList* list = new WindowList();  // never destroyed: windows may outlive statics
  return *list;
}

}  // namespace

UIWindow::UIWindow(CGRect frame) : UIView(frame) {
  // The base versions are called: the window is not listed yet and has no root view to fit.
  UIView::setHidden(true);
  if (auto scene = UIApplication::sharedApplication()->mainWindowScene()) {
    windowScene_ = scene;
    // Example: a displayed size of 800 by 600 turns any requested frame into {0, 0, 800, 600}.
    if (auto size = scene->displayedSize()) {
      UIView::setFrame(CGRect{{0, 0}, *size});
    } else if (auto restrictions = scene->sizeRestrictions()) {
      UIView::setFrame(CGRect{frame.origin, restrictions->clamp(frame.size)});
    }
  }
  auto& list = windowList();
  std::lock_guard lock(list.mutex);
  list.windows.push_back(this);
}

UIWindow::~UIWindow() {
  auto& list = windowList();
  std::lock_guard lock(list.mutex);
  std::erase(list.windows, this);
  if (list.keyWindow == this) list.keyWindow = nullptr;
}

std::vector<std::shared_ptr<UIWindow>> UIWindow::allWindows() {
  auto& list = windowList();
  std::lock_guard lock(list.mutex);
  std::vector<std::shared_ptr<UIWindow>> windows;
  windows.reserve(list.windows.size());
  for (UIWindow* window : list.windows) {
    // A window whose last owner is letting it go is no longer listed.
    if (auto object = window->weak_from_this().lock()) {
      windows.push_back(std::static_pointer_cast<UIWindow>(object));
    }
  }
  return windows;
}

std::shared_ptr<UIWindow> UIWindow::keyWindow() {
  auto& list = windowList();
  std::lock_guard lock(list.mutex);
  if (list.keyWindow == nullptr) return nullptr;
  // The list stores a const pointer, so the cast is needed to reach weak_from_this. The lock gives
  // null while the window's last owner is letting it go.
  auto object = const_cast<UIWindow*>(list.keyWindow)->weak_from_this().lock();
  return std::static_pointer_cast<UIWindow>(object);
}

void UIWindow::setFrame(CGRect frame) {
  if (auto scene = windowScene()) {
    if (auto size = scene->displayedSize()) {
      frame = CGRect{{0, 0}, *size};
    } else if (auto restrictions = scene->sizeRestrictions()) {
      frame.size = restrictions->clamp(frame.size);
    }
  }
  UIView::setFrame(frame);
  fitRootViewToBounds();
}

void UIWindow::setHidden(bool hidden) {
  UIView::setHidden(hidden);
  if (!hidden) return;
  auto& list = windowList();
  std::lock_guard lock(list.mutex);
  if (list.keyWindow == this) list.keyWindow = nullptr;
}

void UIWindow::setWindowLevel(UIWindowLevel level) {
  windowLevel_ = level;
  setNeedsDisplay();
}

void UIWindow::setWindowScene(const std::shared_ptr<UIWindowScene>& scene) {
  windowScene_ = scene;
  // Reapplies the new scene's size rules to the current frame.
  setFrame(frame());
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
  // Setting the same controller again does nothing, so its view is not removed and added back.
  if (controller == rootViewController_) return;
  // The old view is removed only while it is still in this window; a view that has since moved to
  // another superview is left where it is.
  if (auto oldView = rootView_.lock(); oldView && oldView->superview().get() == this) {
    oldView->removeFromSuperview();
  }
  rootView_.reset();
  rootViewController_ = std::move(controller);
  if (!rootViewController_) return;
  // view() loads the controller's view now if it is not loaded yet.
  if (auto view = rootViewController_->view()) {
    addSubview(view);
    rootView_ = view;
    fitRootViewToBounds();
  }
}

void UIWindow::fitRootViewToBounds() {
  if (auto view = rootView_.lock()) view->setFrame(bounds());
}

void UIWindow::makeKeyAndVisible() {
  setHidden(false);
  auto& list = windowList();
  std::lock_guard lock(list.mutex);
  // Only one window is key at a time; the last one shown this way replaces the others.
  list.keyWindow = this;
}

bool UIWindow::isKeyWindow() const {
  auto& list = windowList();
  std::lock_guard lock(list.mutex);
  return list.keyWindow == this;
}
