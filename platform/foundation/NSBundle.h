#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSURL.h"

// The application's reverse-DNS identifier, set by the build (TALVORIN_BUNDLE_IDENTIFIER): the
// name of its desktop entry, so also the application id (Wayland) and WM_CLASS (X11) that its
// windows must carry for the desktop to match them to that entry.
inline constexpr const char* kMainBundleIdentifier = TALVORIN_BUNDLE_IDENTIFIER;

// An application bundle: a directory that holds the executable and a Resources folder.
class NSBundle final : public NSObject {
 public:
  explicit NSBundle(std::string bundlePath);

  // The bundle directory that holds the running executable (unless a test has chosen another).
  static std::shared_ptr<NSBundle> mainBundle();
  // Makes a directory the main bundle for the rest of the process, or until reset with an empty
  // path (for tests).
  static void setMainBundlePathForTesting(std::string bundlePath);

  const std::string& bundlePath() const { return bundlePath_; }
  // The application's reverse-DNS identifier; the same for every bundle of this program.
  std::string bundleIdentifier() const { return kMainBundleIdentifier; }
  std::string resourcePath() const { return bundlePath_ + "/Resources"; }
  // The file URL of Resources/<name>.<extension>; none when no such regular file exists.
  // Asked anew on every call: nothing is cached.
  std::shared_ptr<NSURL> URLForResource(std::string_view name, std::string_view extension) const;
  // The value of a key of the bundle's Info resource (Resources/Info.json, one JSON object): an
  // NSString for a text value; none when the key, the resource or its text is missing, or the
  // resource is not such an object. Read anew on every call.
  std::shared_ptr<NSObject> objectForInfoDictionaryKey(std::string_view key) const;

 private:
  std::string bundlePath_;
};
