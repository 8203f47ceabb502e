/*
 * Forwards the URLs that the application delegate receives, as absolute-string text, to the URL
 * listeners of each running instance.
 */
#include "runtime/RCTLinkingManager.h"

#include "runtime/RCTInstance.h"

namespace {

// The instance list is read afresh on each call, so a runtime started later still hears later
// URLs.
void emitToEveryRuntime(const std::string& url) {
  for (const auto& instance : rn::RCTInstance::liveInstances()) instance->emitURL(url);
}

}  // namespace

bool RCTLinkingManager::openURL(UIApplication&, const std::shared_ptr<NSURL>& url,
                                const std::shared_ptr<NSDictionary>&) {
  if (url) emitToEveryRuntime(url->absoluteString());
  // Answers true even when the URL is null and nothing was passed on.
  return true;
}

bool RCTLinkingManager::continueUserActivity(UIApplication&,
                                             const std::shared_ptr<NSUserActivity>& userActivity,
                                             const RestorationHandler&) {
  if (userActivity && userActivity->activityType() == NSUserActivityTypeBrowsingWeb) {
    if (auto page = userActivity->webpageURL()) emitToEveryRuntime(page->absoluteString());
  }
  return true;
}
