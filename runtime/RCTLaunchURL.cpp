/*
 * Works out the launch link from the launch options. A URL stored directly under the URL key wins.
 * Failing that, the page of a continued browsing activity is used. Any other case gives the empty
 * string.
 */
#include "runtime/RCTLaunchURL.h"

#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserActivity.h"
#include "platform/uikit/UIApplicationMain.h"

std::string RCTLaunchURLFromOptions(const std::shared_ptr<NSDictionary>& launchOptions) {
  if (!launchOptions) return {};
  if (auto url = std::dynamic_pointer_cast<NSURL>(
          launchOptions->objectForKey(UIApplicationLaunchOptionsURLKey))) {
    return url->absoluteString();
  }
  auto activities = std::dynamic_pointer_cast<NSDictionary>(
      launchOptions->objectForKey(UIApplicationLaunchOptionsUserActivityDictionaryKey));
  if (!activities) return {};
  auto activity = std::dynamic_pointer_cast<NSUserActivity>(
      activities->objectForKey(UIApplicationLaunchOptionsUserActivityKey));
  // Only web-browsing activities carry a page link, so an activity of another type, or one whose
  // page URL is missing, gives the empty string.
  if (!activity || activity->activityType() != NSUserActivityTypeBrowsingWeb) return {};
  auto page = activity->webpageURL();
  return page ? page->absoluteString() : std::string();
}
