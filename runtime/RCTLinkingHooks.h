#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <memory>

#include "runtime/engine/JSExecutor.h"

namespace rn {

// The rejection codes of Linking.openURL and Linking.canOpenURL.
inline constexpr const char* kInvalidURLCode = "INVALID_URL";
inline constexpr const char* kOpenURLFailedCode = "OPEN_URL_FAILED";

// Adds the prelude's native Linking functions to its hooks object (JavaScript thread):
//   openURL(url) -> a promise: resolves with nothing once the desktop's default handler has the
//     URL; rejects (INVALID_URL) for anything that is not an absolute URL, and (OPEN_URL_FAILED)
//     when no application is set for it or it could not be started, saying why.
//   canOpenURL(url) -> a promise of whether such a handler exists: false for a malformed URL,
//     a rejection (INVALID_URL) for a value that is not a string.
// The work runs on the global queue; the hooks hold the executor weakly.
void addLinkingHooks(JSContextRef context, JSObjectRef hooks, std::weak_ptr<JSExecutor> executor);

}  // namespace rn
