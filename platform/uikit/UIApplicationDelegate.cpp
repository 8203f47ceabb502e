/*
 * Default bodies for the delegate's callbacks: launching reports success, while opening a URL and
 * continuing an activity report not handled, so a subclass overrides only what it handles.
 */
#include "platform/uikit/UIApplicationDelegate.h"

bool UIApplicationDelegate::didFinishLaunchingWithOptions(UIApplication&,
                                                          std::shared_ptr<NSDictionary>) {
  return true;
}

bool UIApplicationDelegate::openURL(UIApplication&, std::shared_ptr<NSURL>,
                                    std::shared_ptr<NSDictionary>) {
  return false;
}

bool UIApplicationDelegate::continueUserActivity(UIApplication&, std::shared_ptr<NSUserActivity>,
                                                 RestorationHandler) {
  return false;
}
