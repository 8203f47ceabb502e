/*
 * Makes a controller's view lazily on first access: the view maker if one was given, else
 * loadView, and a plain screen-sized view if either returns none; viewDidLoad then runs.
 */
#include "platform/uikit/UIViewController.h"

#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"

std::shared_ptr<UIView> UIViewController::view() {
  if (!view_) {
    view_ = makeView_ ? makeView_() : loadView();
    if (!view_) view_ = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
    viewDidLoad();
  }
  return view_;
}

std::shared_ptr<UIView> UIViewController::loadView() {
  return std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
}
