/*
 * Installs the native timer functions on the prelude's hooks object. Each kHooks entry pairs a
 * property name with a plain function body. addTimerHooks wraps every body in a host function that
 * first locks the weak executor, so a hook called after the executor is gone returns undefined and
 * does nothing. A missing or non-function callback is reported as a TypeError through the
 * exception out-parameter. A missing or non-number delay or id reads as 0, and ids go back to
 * JavaScript as numbers.
 */
#include "runtime/engine/TimerHooks.h"

#include <string>

#include "platform/dispatch/Clock.h"
#include "runtime/engine/HostFunction.h"
#include "runtime/engine/TimerArguments.h"

namespace rn {
namespace {

using Body = JSValueRef (*)(JSExecutor& executor, JSContextRef context, std::size_t count,
                            const JSValueRef arguments[], JSValueRef* exception);

// Yields the first argument only if it is a callable object, and null otherwise, including when
// there are no arguments, so callers need one check.
JSObjectRef functionArgument(JSContextRef context, std::size_t count,
                             const JSValueRef arguments[]) {
  if (count < 1 || !JSValueIsObject(context, arguments[0])) return nullptr;
  JSObjectRef object = JSValueToObject(context, arguments[0], nullptr);
  return JSObjectIsFunction(context, object) ? object : nullptr;
}

// Reads the argument at index as a number, or 0 when it is absent or not a number; for example,
// setTimer(fn) has count 1, so index 1 gives a delay of 0.
double numberArgument(JSContextRef context, std::size_t count, const JSValueRef arguments[],
                      std::size_t index) {
  if (index >= count || !JSValueIsNumber(context, arguments[index])) return 0;
  return JSValueToNumber(context, arguments[index], nullptr);
}

// Sets the pending exception to a TypeError naming the caller and returns undefined as the call's
// nominal result.
JSValueRef refuse(JSContextRef context, JSValueRef* exception, const char* name) {
  *exception = makeError(context, std::string(name) + " expects a function", /*typeError=*/true);
  return JSValueMakeUndefined(context);
}

JSValueRef idValue(JSContextRef context, std::uint64_t id) {
  return JSValueMakeNumber(context, static_cast<double>(id));
}

const struct {
  const char* name;
  Body body;
} kHooks[] = {
    {"setTimer",
     [](JSExecutor& executor, JSContextRef context, std::size_t count, const JSValueRef arguments[],
        JSValueRef* exception) {
       JSObjectRef callback = functionArgument(context, count, arguments);
       if (callback == nullptr) return refuse(context, exception, "setTimeout");
       const double delay = numberArgument(context, count, arguments, 1);
       // The third argument is optional and is coerced by JavaScript truthiness; with two or fewer
       // arguments the timer fires once.
       const bool repeats = count > 2 && JSValueToBoolean(context, arguments[2]);
       return idValue(context, executor.setTimer(callback, delay, repeats));
     }},
    {"setImmediate",
     [](JSExecutor& executor, JSContextRef context, std::size_t count, const JSValueRef arguments[],
        JSValueRef* exception) {
       JSObjectRef callback = functionArgument(context, count, arguments);
       if (callback == nullptr) return refuse(context, exception, "setImmediate");
       return idValue(context, executor.setImmediate(callback));
     }},
    {"requestFrame",
     [](JSExecutor& executor, JSContextRef context, std::size_t count, const JSValueRef arguments[],
        JSValueRef* exception) {
       JSObjectRef callback = functionArgument(context, count, arguments);
       if (callback == nullptr) return refuse(context, exception, "requestAnimationFrame");
       return idValue(context, executor.requestFrame(callback));
     }},
    {"clearTimer",
     [](JSExecutor& executor, JSContextRef context, std::size_t count, const JSValueRef arguments[],
        JSValueRef*) {
       // The executor is asked to clear an id only when timerIdFromNumber accepts the number;
       // otherwise the call is silently ignored, as for a missing argument.
       if (auto id = timerIdFromNumber(numberArgument(context, count, arguments, 0)))
         executor.clearTimer(*id);
       return JSValueMakeUndefined(context);
     }},
    {"now",
     [](JSExecutor& executor, JSContextRef context, std::size_t, const JSValueRef[], JSValueRef*) {
       return JSValueMakeNumber(context, executor.millisecondsSinceStart(dispatch::clock().now()));
     }},
};

}  // namespace

void addTimerHooks(JSContextRef context, JSObjectRef hooks, std::weak_ptr<JSExecutor> executor) {
  for (const auto& hook : kHooks) {
    setProperty(context, hooks, hook.name,
                makeHostFunction(context, hook.name,
                                 [executor, body = hook.body](
                                     JSContextRef ctx, JSObjectRef, std::size_t count,
                                     const JSValueRef arguments[], JSValueRef* exception) {
                                   // The lock is held for the whole call, so the executor cannot
                                   // be destroyed while the body uses it.
                                   auto self = executor.lock();
                                   if (!self) return JSValueMakeUndefined(ctx);
                                   return body(*self, ctx, count, arguments, exception);
                                 }));
  }
}

}  // namespace rn
