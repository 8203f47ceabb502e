/*
 * Parses a configuration text into FirebaseOptions without throwing. Each helper reads one field
 * and stops at the first problem, leaving its reason in the optional error string. A required text
 * fails when it is absent, not a string, or empty. A flag fails only when it is present and not a
 * boolean; otherwise the struct's default of true stays.
 */
#include "platform/analytics/FirebaseOptions.h"

#include <nlohmann/json.hpp>

namespace {

// Writes the reason only when the caller asked for one, and returns false so that a caller can
// `return fail(...)` in one step.
bool fail(std::string* error, std::string reason) {
  if (error != nullptr) *error = std::move(reason);
  return false;
}

bool readText(const nlohmann::json& object, const char* key, std::string& into,
              std::string* error) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    return fail(error, std::string("\"") + key + "\" must be a non-empty text");
  }
  into = it->get<std::string>();
  return true;
}

bool readFlag(const nlohmann::json& object, const char* key, bool& into, std::string* error) {
  auto it = object.find(key);
  if (it == object.end()) return true;
  if (!it->is_boolean()) return fail(error, std::string("\"") + key + "\" must be true or false");
  into = it->get<bool>();
  return true;
}

}  // namespace

std::optional<FirebaseOptions> FirebaseOptions::fromJSON(std::string_view text,
                                                         std::string* error) {
  // With exceptions off, malformed text gives a discarded value instead of throwing.
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) {
    fail(error, "not JSON");
    return std::nullopt;
  }
  if (!document.is_object()) {
    fail(error, "not a JSON object");
    return std::nullopt;
  }
  FirebaseOptions options;
  // Stops at the first failing field, so `error` names only that one; {"projectID": ""} fails on
  // projectID, and appID is never looked at.
  if (!readText(document, "projectID", options.projectID, error) ||
      !readText(document, "appID", options.googleAppID, error) ||
      !readFlag(document, "analyticsCollectionEnabled", options.analyticsCollectionEnabled,
                error) ||
      !readFlag(document, "crashReportingEnabled", options.crashReportingEnabled, error)) {
    return std::nullopt;
  }
  return options;
}
