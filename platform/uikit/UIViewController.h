#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/UIResponder.h"

class UIView;

// Manages one view hierarchy. Main thread only.
//
// The view is made on first access of view(): by the view maker given at construction (a
// storyboard's description of the view tree), else by loadView(); then viewDidLoad() runs once.
class UIViewController : public UIResponder {
 public:
  using ViewMaker = std::function<std::shared_ptr<UIView>()>;

  UIViewController() = default;
  explicit UIViewController(ViewMaker makeView) : makeView_(std::move(makeView)) {}

  // Loads the view when it is not loaded yet; the same view afterwards.
  std::shared_ptr<UIView> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  // Replaces the view; none unloads it, so that the next view() loads it again.
  void setView(std::shared_ptr<UIView> view) { view_ = std::move(view); }

 protected:
  // Makes the view when no view maker was given: a plain view the size of the main screen.
  virtual std::shared_ptr<UIView> loadView();
  virtual void viewDidLoad() {}

 private:
  ViewMaker makeView_;
  std::shared_ptr<UIView> view_;
  std::string title_;
};
