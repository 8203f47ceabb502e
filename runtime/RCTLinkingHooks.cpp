/*
 * Installs the native halves of Linking.openURL and Linking.canOpenURL as JavaScript host
 * functions. addLinkingHooks walks the kHooks table. Each installed function makes a promise tied
 * to the executor, hands its first argument and the promise callbacks to that entry's body, and
 * returns the promise at once. The bodies settle it later, from the platform's completion handler
 * or from a global-queue block.
 */
#include "runtime/RCTLinkingHooks.h"

#include <string>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIApplication.h"
#include "runtime/RCTPromise.h"
#include "runtime/engine/HostFunction.h"
#include "runtime/engine/JSValueConversion.h"

namespace rn {
namespace {

using Body = void (*)(JSContextRef context, JSValueRef url, const RCTPromiseCallbacks& promise);

void openURL(JSContextRef context, JSValueRef value, const RCTPromiseCallbacks& promise) {
  const std::string text = stringFromJSValue(context, value);
  // Only real strings are parsed, so a number such as 42 is rejected as "Invalid URL: 42" even
  // though its text was read. A string the URL parser refuses is rejected the same way.
  auto url = JSValueIsString(context, value) ? NSURL::URLWithString(text) : nullptr;
  if (!url) {
    promise.reject(kInvalidURLCode, "Invalid URL: " + text, nullptr);
    return;
  }
  UIApplication::sharedApplication()->openURL(
      url, [promise](const std::shared_ptr<NSError>& error) {
        if (error) {
          promise.reject(kOpenURLFailedCode, error->localizedDescription(), error);
        } else {
          promise.resolve(nullptr);
        }
      });
}

void canOpenURL(JSContextRef context, JSValueRef value, const RCTPromiseCallbacks& promise) {
  if (!JSValueIsString(context, value)) {
    promise.reject(kInvalidURLCode, "Invalid URL: " + stringFromJSValue(context, value), nullptr);
    return;
  }
  auto url = NSURL::URLWithString(stringFromJSValue(context, value));
  // Looking handlers up reads the desktop's application files: not on the JavaScript thread.
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [url, promise] {
    promise.resolve(NSNumber::numberWithBool(UIApplication::sharedApplication()->canOpenURL(url)));
  });
}

const struct {
  const char* name;
  Body body;
} kHooks[] = {
    {"openURL", openURL},
    {"canOpenURL", canOpenURL},
};

}  // namespace

void addLinkingHooks(JSContextRef context, JSObjectRef hooks, std::weak_ptr<JSExecutor> executor) {
  for (const auto& hook : kHooks) {
    const std::string methodName = std::string("Linking.") + hook.name;
    setProperty(context, hooks, hook.name,
                makeHostFunction(
                    context, hook.name,
                    [executor, methodName, body = hook.body](
                        JSContextRef ctx, JSObjectRef, std::size_t count,
                        const JSValueRef arguments[], JSValueRef*) -> JSValueRef {
                      // The executor may be gone by the time JavaScript calls. In that case no
                      // promise is made and undefined is returned.
                      auto self = executor.lock();
                      if (!self) return JSValueMakeUndefined(ctx);
                      JSObjectRef promise = nullptr;
                      RCTPromiseCallbacks callbacks = makePromise(self, methodName, &promise);
                      // A call with no arguments passes undefined, which both bodies reject with
                      // the invalid-URL code.
                      body(ctx, count > 0 ? arguments[0] : JSValueMakeUndefined(ctx), callbacks);
                      return promise;
                    }));
  }
}

}  // namespace rn
