#pragma once

#include <memory>

#include "platform/analytics/FirebaseOptions.h"
#include "platform/foundation/NSObject.h"

// The analytics and crash-reporting client's default app. The application configures it once at
// launch; what the client collects afterwards is reached through the UI runtime's modules.
//
// configure() never stops the application: a missing or invalid configuration resource is
// logged and leaves the client unconfigured (a later configure() tries again); a second
// configure() after one that succeeded is the caller's error and is logged and ignored. Safe from
// any thread.
class FirebaseApp final : public NSObject {
 public:
  // The configuration resource of the main bundle.
  static constexpr const char* kConfigurationResource = "AnalyticsConfiguration";
  static constexpr const char* kConfigurationExtension = "json";

  explicit FirebaseApp(FirebaseOptions options) : options_(std::move(options)) {}

  // Configures the default app from the main bundle's configuration resource.
  static void configure();
  // The default app; none until configure() has succeeded.
  static std::shared_ptr<FirebaseApp> app();

  const FirebaseOptions& options() const { return options_; }

  // Forgets the default app (for tests).
  static void resetForTesting();

 private:
  FirebaseOptions options_;
};
