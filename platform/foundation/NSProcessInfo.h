#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/foundation/NSObject.h"
#include "platform/foundation/ObjCTypes.h"

struct NSOperatingSystemVersion {
  NSInteger majorVersion = 0;
  NSInteger minorVersion = 0;
  NSInteger patchVersion = 0;
};

// What the process knows about itself and the system it runs on.
//
// The system version is data: the environment variable TALVORIN_SYSTEM_VERSION
// ("major.minor.patch"; a missing minor or patch counts as 0), read anew on every call, so that a
// person or a test can run the application as on an older or newer system. Unset, empty or not a
// version, it is kDefaultSystemVersion. Safe from any thread.
class NSProcessInfo final : public NSObject {
 public:
  static constexpr NSOperatingSystemVersion kDefaultSystemVersion{18, 0, 0};
  static constexpr const char* kSystemVersionVariable = "TALVORIN_SYSTEM_VERSION";

  // The one instance of the process.
  static std::shared_ptr<NSProcessInfo> processInfo();

  NSOperatingSystemVersion operatingSystemVersion() const;
  bool isOperatingSystemAtLeastVersion(NSOperatingSystemVersion version) const;

  // The version that the text names, or none for text that is not "major[.minor[.patch]]" with
  // non-negative decimal parts.
  static std::optional<NSOperatingSystemVersion> parseVersion(std::string_view text);
};
