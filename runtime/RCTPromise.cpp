/*
 * Makes a deferred JavaScript promise and the native resolve and reject blocks that settle it.
 * Both blocks share one PromiseState. An atomic flag lets the first of any number of calls win,
 * from any thread. The winning settlement is posted with invokeAsync to the JavaScript thread.
 * There settle builds the value, calls the stored resolve or reject function and drops both. A
 * rejection's error carries the stack captured when the promise was made.
 */
#include "runtime/RCTPromise.h"

#include <atomic>

#include "runtime/RCTLog.h"
#include "runtime/engine/HostFunction.h"
#include "runtime/engine/JSExecutor.h"
#include "runtime/engine/JSStringHolder.h"
#include "runtime/engine/JSValueConversion.h"

namespace rn {
namespace {

// Owned jointly by both callbacks and by any queued settlement task, so it outlives the call that
// made it.
struct PromiseState {
  std::atomic<bool> settled{false};
  // Weak, so native code that keeps the callbacks does not keep the runtime alive.
  std::weak_ptr<JSExecutor> executor;
  std::string methodName;
  std::string callStack;  // the JavaScript stack when the promise was made; fixed after that
  jsi::Value resolve;     // made, read and released on the JavaScript thread
  jsi::Value reject;

  // True for the first settlement only.
  bool claim(const char* how) {
    // exchange returns the earlier value, so a second resolve, or a reject after a resolve, finds
    // true and is logged with its own verb.
    if (!settled.exchange(true)) return true;
    RCTLogNativeInternal(RCTLogLevel::Error, "RCTPromise", __LINE__,
                         "Tried to %@ the promise of %@ more than once; the call is ignored",
                         {how, methodName});
    return false;
  }

  // Runs on the JavaScript thread; lets go of both functions afterwards.
  void settle(const std::function<JSValueRef(JSContextRef)>& makeValue, bool fulfil) {
    auto self = executor.lock();
    if (!self) return;
    JSContextRef context = self->globalContext();
    JSValueRef argument = makeValue(context);
    const jsi::Value& function = fulfil ? resolve : reject;
    JSObjectRef callable = JSValueToObject(context, function.toEngineValue(context), nullptr);
    self->call(callable, nullptr, {&argument, 1});
    // Both are released after either is used, so a state still held by native code keeps no engine
    // values.
    resolve = jsi::Value();
    reject = jsi::Value();
  }
};

std::string currentStack(JSContextRef context) {
  // An Error made now records the current JavaScript stack; an engine without a string stack gives
  // empty text.
  JSObjectRef probe = JSObjectMakeError(context, 0, nullptr, nullptr);
  JSValueRef stack = getProperty(context, probe, "stack");
  return JSValueIsString(context, stack) ? stringFromJSValue(context, stack) : std::string();
}

}  // namespace

JSObjectRef makeRejectionError(JSContextRef context, const std::string& code,
                               const std::string& message, const std::shared_ptr<NSError>& error,
                               const std::string& stack) {
  JSObjectRef object = makeError(context, message);
  auto text = [context](const std::string& value) {
    return JSValueMakeString(context, JSStringHolder(value).get());
  };
  setProperty(context, object, "code", text(code));
  // Stays null without a native error, or when that error has no userInfo.
  JSValueRef userInfo = JSValueMakeNull(context);
  if (error) {
    setProperty(context, object, "domain", text(error->domain()));
    if (error->userInfo())
      userInfo =
          jsValueFromObject(context, std::const_pointer_cast<NSDictionary>(error->userInfo()));
  }
  setProperty(context, object, "userInfo", userInfo);
  // Replaces the stack makeError recorded here, which would show no script.
  setProperty(context, object, "stack", text(stack));
  return object;
}

RCTPromiseCallbacks makePromise(const std::shared_ptr<JSExecutor>& executor, std::string methodName,
                                JSObjectRef* promise) {
  JSContextRef context = executor->globalContext();
  JSObjectRef resolve = nullptr;
  JSObjectRef reject = nullptr;
  *promise = JSObjectMakeDeferredPromise(context, &resolve, &reject, nullptr);
  auto state = std::make_shared<PromiseState>();
  state->executor = executor;
  state->methodName = std::move(methodName);
  // Taken now, while the script that asked for the promise is still on the stack.
  state->callStack = currentStack(context);
  state->resolve = jsi::Value(*executor, resolve);
  state->reject = jsi::Value(*executor, reject);

  RCTPromiseCallbacks callbacks;
  callbacks.resolve = [state](Id result) {
    if (!state->claim("resolve")) return;
    if (auto self = state->executor.lock()) {
      // The result is moved into the task and converted only on the JavaScript thread.
      self->invokeAsync([state, result = std::move(result)] {
        state->settle([&](JSContextRef c) { return jsValueFromObject(c, result); }, true);
      });
    }
  };
  callbacks.reject = [state](const std::string& code, const std::string& message,
                             const std::shared_ptr<NSError>& error) {
    if (!state->claim("reject")) return;
    if (auto self = state->executor.lock()) {
      // Captured by value because the block's reference parameters end with the call, before the
      // task runs.
      self->invokeAsync([state, code, message, error] {
        state->settle(
            [&](JSContextRef c) {
              return makeRejectionError(c, code, message, error, state->callStack);
            },
            false);
      });
    }
  };
  return callbacks;
}

}  // namespace rn
