#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the analytics and crash-reporting client is configured with, read from the configuration
// resource of the main bundle. The file holds identifiers only, never keys or secrets:
//
//   {
//     "projectID": "talvorin-local",
//     "appID": "talvorin-desktop",
//     "analyticsCollectionEnabled": true,
//     "crashReportingEnabled": true
//   }
//
// projectID and appID are required non-empty texts; the two flags are optional and default to
// true.
struct FirebaseOptions {
  std::string projectID;
  std::string googleAppID;
  bool analyticsCollectionEnabled = true;
  bool crashReportingEnabled = true;

  // The options in a configuration text; none, with the reason in `error` when given, when the
  // text is not a valid configuration.
  static std::optional<FirebaseOptions> fromJSON(std::string_view text,
                                                 std::string* error = nullptr);
};
