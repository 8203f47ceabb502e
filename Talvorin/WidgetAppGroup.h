#pragma once

#include <cstdlib>
#include <string>

// What the application and its widget share: the app group whose store carries the widget's
// payload, and the key of the payload in that store. Read by the widget bridge and by whatever
// reads as the widget would (talvorinctl widget), so both always name the same store.
namespace widget_app_group {

inline constexpr const char* kDefaultIdentifier = "group.com.talvorin.Talvorin.widgets";
inline constexpr const char* kPayloadKey = "widget_payload";

// The app-group identifier: $TALVORIN_APP_GROUP_ID when set and not empty, else the default. Asked
// when a reader is created; a running reader keeps the identifier it was created with.
inline std::string identifier() {
  const char* configured = std::getenv("TALVORIN_APP_GROUP_ID");
  return configured != nullptr && configured[0] != '\0' ? configured : kDefaultIdentifier;
}

}  // namespace widget_app_group
