// UIApplication's URL opening, through the desktop's default handlers (GIO).

#include <gio/gio.h>

#include <memory>
#include <string>

#include "platform/dispatch/Dispatch.h"
#include "platform/uikit/UIApplication.h"

namespace {

constexpr const char* kErrorDomain = "UIApplicationErrorDomain";
constexpr long kNoHandlerCode = 1;

// Drops the GAppInfo reference that GIO's lookups hand back, so each AppInfo releases its handler
// when it goes out of scope.
struct AppInfoUnref {
  void operator()(GAppInfo* info) const { g_object_unref(info); }
};
using AppInfo = std::unique_ptr<GAppInfo, AppInfoUnref>;

// File URLs find their handler by the content type guessed from the path name alone (no data is
// read, size 0); any other URL finds it by its scheme.
AppInfo defaultHandler(const NSURL& url) {
  if (url.isFileURL()) {
    if (url.path().empty()) return nullptr;
    gboolean uncertain = FALSE;
    std::unique_ptr<gchar, decltype(&g_free)> type(
        g_content_type_guess(url.path().c_str(), nullptr, 0, &uncertain), g_free);
    return AppInfo(type ? g_app_info_get_default_for_type(type.get(), FALSE) : nullptr);
  }
  return AppInfo(g_app_info_get_default_for_uri_scheme(url.scheme().c_str()));
}

}  // namespace

bool UIApplication::canOpenURL(const std::shared_ptr<NSURL>& url) const {
  // A null URL answers false before any lookup; a handler that is found is released at once.
  return url && defaultHandler(*url) != nullptr;
}

void UIApplication::openURL(const std::shared_ptr<NSURL>& url,
                            std::function<void(std::shared_ptr<NSError> error)> completion) const {
  // All work runs on the global queue, the null check included, so the completion runs there
  // exactly once on every path.
  dispatch_async(
      dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
      [url, completion = std::move(completion)] {
        if (!url) {
          completion(NSError::make(kErrorDomain, kNoHandlerCode, "There is no URL to open"));
          return;
        }
        AppInfo handler = defaultHandler(*url);
        if (!handler) {
          completion(NSError::make(kErrorDomain, kNoHandlerCode,
                                   "No application is set to open " + url->absoluteString()));
          return;
        }
        // A one-element list built on the stack: its data points into text, which outlives the
        // launch call, and its links stay null.
        GList uris{};
        std::string text = url->absoluteString();
        uris.data = text.data();
        GError* error = nullptr;
        // A file URL reaches the handler as a GFile, any other URL as its URI string.
        if (url->isFileURL()) {
          std::unique_ptr<GFile, decltype(&g_object_unref)> file(g_file_new_for_uri(text.c_str()),
                                                                 g_object_unref);
          GList files{};
          files.data = file.get();
          g_app_info_launch(handler.get(), &files, nullptr, &error);
        } else {
          g_app_info_launch_uris(handler.get(), &uris, nullptr, &error);
        }
        // GIO's domain and code are kept, and the GError is freed before the completion runs.
        if (error != nullptr) {
          auto failure = NSError::make(g_quark_to_string(error->domain), error->code,
                                       "Unable to open " + text + ": " + error->message);
          g_error_free(error);
          completion(std::move(failure));
          return;
        }
        completion(nullptr);
      });
}
