#pragma once

#include <cstdlib>
#include <string>

// What the application and its widget share: the app group whose store carries the widget's
// payload, and the key of the payload in that store. Read by the widget bridge and by whatever
// reads as the widget would (talvorinctl widget), so both always name the same store.
namespace widget_app_group {

// A build setting (the CMake cache variable TALVORIN_APP_GROUP_ID), as the group is part of the
// application's entitlements.
#ifndef TALVORIN_APP_GROUP_ID
#error "TALVORIN_APP_GROUP_ID is set by the build (Talvorin/CMakeLists.txt)"
#endif
inline constexpr const char* kDefaultIdentifier = TALVORIN_APP_GROUP_ID;
inline constexpr const char* kPayloadKey = "widget_payload";

// The app-group identifier: the build's, unless $TALVORIN_APP_GROUP_ID names another (for tests
// and for running beside an installed copy). Asked when a reader is created; a running reader
// keeps the identifier it was created with.
inline std::string identifier() {
  const char* configured = std::getenv("TALVORIN_APP_GROUP_ID");
  return configured != nullptr && configured[0] != '\0' ? configured : kDefaultIdentifier;
}

}  // namespace widget_app_group
