#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserActivity.h"

class UIApplication;

// The runtime's linking handler: hands opened URLs to the JavaScript application's URL listeners
// (Linking.addEventListener("url", ...)) of every running runtime. Any thread.
class RCTLinkingManager {
 public:
  using RestorationHandler = std::function<void(std::shared_ptr<NSArray> restorableObjects)>;

  // Passes the URL's text on; answers YES.
  static bool openURL(UIApplication& application, const std::shared_ptr<NSURL>& url,
                      const std::shared_ptr<NSDictionary>& options);
  // Passes on the page URL of a web-browsing activity; other activities, and one without a page
  // URL, pass nothing. The restoration handler is never called. Answers YES.
  static bool continueUserActivity(UIApplication& application,
                                   const std::shared_ptr<NSUserActivity>& userActivity,
                                   const RestorationHandler& restorationHandler);
};
