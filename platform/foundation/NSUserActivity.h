#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSURL.h"

// The activity type of a web page that the user was browsing and continues in the application.
inline constexpr const char* NSUserActivityTypeBrowsingWeb = "NSUserActivityTypeBrowsingWeb";

// Something the user was doing that the application may continue: a type and, for web browsing,
// the page's URL. Made and filled on one thread, then handed on; not synchronised.
class NSUserActivity final : public NSObject {
 public:
  explicit NSUserActivity(std::string activityType) : activityType_(std::move(activityType)) {}

  const std::string& activityType() const { return activityType_; }
  // None unless one was set.
  std::shared_ptr<NSURL> webpageURL() const { return webpageURL_; }
  void setWebpageURL(std::shared_ptr<NSURL> url) { webpageURL_ = std::move(url); }

 private:
  std::string activityType_;
  std::shared_ptr<NSURL> webpageURL_;
};
