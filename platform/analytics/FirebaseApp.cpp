/*
 * Creates the single process-wide analytics app from a JSON configuration resource in the main
 * bundle. configure, app and resetForTesting all take the same mutex, so configuring, looking up
 * and resetting never overlap. When configure fails it logs the reason and leaves no app, so a
 * later configure can try again.
 */
#include "platform/analytics/FirebaseApp.h"

#include <fstream>
#include <mutex>
#include <string>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NoDestructor.h"

namespace {

// A configuration larger than this is not one of ours; reading stops there.
constexpr std::size_t kMaxConfigurationSize = 64 * 1024;

std::mutex appMutex;
NoDestructor<std::shared_ptr<FirebaseApp>> defaultApp;  // guarded by appMutex; never destroyed

std::string resourceFileName() {
  return std::string(FirebaseApp::kConfigurationResource) + "." +
         FirebaseApp::kConfigurationExtension;
}

// Asks for one byte more than the limit so that an oversized file shows itself. A 100-byte file
// gives 100 bytes, while a 70,000-byte file stops at 65,537, which configure rejects as too large.
// A short read sets only the end-of-file and fail flags, not bad.
std::optional<std::string> readBounded(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text(kMaxConfigurationSize + 1, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (file.bad()) return std::nullopt;
  text.resize(static_cast<std::size_t>(file.gcount()));
  return text;
}

}  // namespace

void FirebaseApp::configure() {
  std::lock_guard lock(appMutex);
  // The lock is held through the whole of configure, so a second concurrent call waits and then
  // finds the app already set.
  if (*defaultApp) {
    NSLog("[Analytics] The default app has already been configured; ignoring this configure.");
    return;
  }
  auto url =
      NSBundle::mainBundle()->URLForResource(kConfigurationResource, kConfigurationExtension);
  if (!url) {
    NSLog("[Analytics] The configuration resource " + resourceFileName() +
          " is missing from the main bundle; analytics and crash reporting stay off.");
    return;
  }
  std::string reason;
  std::optional<FirebaseOptions> options;
  if (auto text = readBounded(url->path()); !text) {
    reason = "cannot be read";
  } else if (text->size() > kMaxConfigurationSize) {
    reason = "is too large";
  } else {
    options = FirebaseOptions::fromJSON(*text, &reason);
  }
  if (!options) {
    NSLog("[Analytics] The configuration resource " + resourceFileName() + " is not valid (" +
          reason + "); analytics and crash reporting stay off.");
    return;
  }
  *defaultApp = std::make_shared<FirebaseApp>(std::move(*options));
}

// Answers null until a configure succeeds, and again after resetForTesting.
std::shared_ptr<FirebaseApp> FirebaseApp::app() {
  std::lock_guard lock(appMutex);
  return *defaultApp;
}

void FirebaseApp::resetForTesting() {
  std::lock_guard lock(appMutex);
  defaultApp->reset();
}
