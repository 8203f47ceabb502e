/*
 * Answers the process-wide info object and the system version, which is parsed from an environment
 * variable on every call and falls back to a default. A bad value is logged only when it differs
 * from the last one logged.
 */
#include "platform/foundation/NSProcessInfo.h"

#include <mutex>
#include <string>

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NoDestructor.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <tuple>

std::shared_ptr<NSProcessInfo> NSProcessInfo::processInfo() {
  // Never destroyed: asked from any thread until the process ends.
  static auto* instance = new std::shared_ptr<NSProcessInfo>(std::make_shared<NSProcessInfo>());
  return *instance;
}

std::optional<NSOperatingSystemVersion> NSProcessInfo::parseVersion(std::string_view text) {
  std::array<NSInteger, 3> parts{0, 0, 0};
  std::size_t count = 0;
  const char* position = text.data();
  const char* const end = text.data() + text.size();
  while (true) {
    // Each part must start with a digit, so "", "1.", "-1" and "+2" fail, and so does a fourth
    // part.
    if (count == parts.size() || position == end || *position < '0' || *position > '9') {
      return std::nullopt;
    }
    auto [next, error] = std::from_chars(position, end, parts[count]);
    // from_chars fails on a value too large for NSInteger.
    if (error != std::errc()) return std::nullopt;
    ++count;
    position = next;
    if (position == end) break;
    if (*position != '.') return std::nullopt;
    ++position;
  }
  // Missing parts stay 0: "17.2" gives 17.2.0.
  return NSOperatingSystemVersion{parts[0], parts[1], parts[2]};
}

NSOperatingSystemVersion NSProcessInfo::operatingSystemVersion() const {
  const char* text = std::getenv(kSystemVersionVariable);
  if (text == nullptr) return kDefaultSystemVersion;
  if (auto version = parseVersion(text)) return *version;
  // Said once for each setting that cannot be read, not at every question.
  static std::mutex mutex;
  static NoDestructor<std::string> lastReported;  // any thread may ask until the end
  std::lock_guard lock(mutex);
  // Only the last bad text is remembered, so two bad values that alternate are logged at every
  // change.
  if (*lastReported != text) {
    *lastReported = text;
    NSLog(std::string(kSystemVersionVariable) + " \"" + text +
          "\" is not a system version; using the default");
  }
  return kDefaultSystemVersion;
}

bool NSProcessInfo::isOperatingSystemAtLeastVersion(NSOperatingSystemVersion version) const {
  const NSOperatingSystemVersion running = operatingSystemVersion();
  // Compares part by part, major first: 17.9.0 is below 18.0.0 because the major parts decide.
  return std::tie(running.majorVersion, running.minorVersion, running.patchVersion) >=
         std::tie(version.majorVersion, version.minorVersion, version.patchVersion);
}
