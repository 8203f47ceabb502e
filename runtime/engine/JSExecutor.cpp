#include "runtime/engine/JSExecutor.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "runtime/RCTLog.h"
#include "runtime/engine/DisplayFrameSource.h"
#include "runtime/engine/JSStringHolder.h"
#include "runtime/engine/JSValueConversion.h"
#include "runtime/engine/TimerArguments.h"

// JavaScriptCore exports this from its C API without a public header. The function is called with
// (promise, reason) once for each promise that was rejected and still has no handler when the
// microtasks that ran after its rejection are done.
extern "C" void JSGlobalContextSetUnhandledRejectionCallback(JSGlobalContextRef context,
                                                             JSObjectRef function,
                                                             JSValueRef* exception);

// JavaScriptCore's watchdog: after a script has run for the limit, it asks the callback whether
// to end the script, and asks again after each further limit.
extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef context, void* data);
JS_EXPORT void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
                                                   JSShouldTerminateCallback callback, void* data);
}

namespace rn {
namespace {

// A repeating timer of no delay would keep the JavaScript thread busy with nothing else.
constexpr dispatch::Duration kShortestRepeat = std::chrono::milliseconds(1);

// How long a script runs before it is asked whether the process is ending, in seconds: short
// enough for a prompt end, and long enough that ordinary scripts (even under a sanitizer) never
// meet the check, which interrupts the thread with a signal.
constexpr double kTerminationCheckInterval = 0.5;
}  // namespace

std::shared_ptr<JSExecutor> JSExecutor::create() {
  std::shared_ptr<JSExecutor> executor(new JSExecutor());
  executor->invokeSync([raw = executor.get()] { raw->createContext(); });
  return executor;
}

JSExecutor::JSExecutor()
    : timeOrigin_(dispatch::clock().now()),
      queue_(std::make_unique<dispatch::SerialQueue>("com.facebook.react.JavaScript")),
      frameSource_(std::make_shared<DisplayFrameSource>()) {}

JSExecutor::~JSExecutor() {
  if (isInvalidated()) return;  // the context and the thread are gone already
  if (!queue_->isCurrent()) {
    queue_->sync([this] { destroyContext(); });
    return;  // the queue finishes its remaining (now inert) tasks and ends its thread
  }
  // The last reference went away inside a task on the JavaScript thread: release the context here,
  // and let another thread end the queue, which cannot join its own thread.
  destroyContext();
  std::thread([queue = std::move(queue_)]() mutable { queue.reset(); }).detach();
}

void JSExecutor::createContext() {
  context_ = JSGlobalContextCreate(nullptr);
  JSGlobalContextSetName(context_, JSStringHolder("Talvorin").get());
  installRejectionTracker();
#if !defined(__SANITIZE_THREAD__)
  // The executor outlives its context, which invalidate() and the destructor release first.
  JSContextGroupSetExecutionTimeLimit(JSContextGetGroup(context_), kTerminationCheckInterval,
                                      &JSExecutor::shouldTerminateScript, this);
#else
  // ThreadSanitizer holds back the signal with which the watchdog interrupts the script's thread,
  // so there a watchdog cannot end a script and only stalls every script that runs past the limit.
  (void)kTerminationCheckInterval;
#endif
}

bool JSExecutor::shouldTerminateScript(JSContextRef, void* executor) {
  return static_cast<JSExecutor*>(executor)->isInvalidated();
}

void JSExecutor::invalidate(const std::function<void()>& lastWork) {
  if (invalidated_.exchange(true, std::memory_order_acq_rel)) return;
  // Queued work no longer runs (see invokeAsync); a running script ends at its next check.
  queue_->sync([&] {
    if (lastWork) lastWork();
    destroyContext();
  });
  queue_->shutDown();
}

void JSExecutor::installRejectionTracker() {
  std::weak_ptr<JSExecutor> weak = weak_from_this();
  JSObjectRef tracker =
      makeHostFunction(context_, "reportUnhandledRejection",
                       [weak](JSContextRef context, JSObjectRef, std::size_t count,
                              const JSValueRef arguments[], JSValueRef*) -> JSValueRef {
                         if (auto self = weak.lock(); self && count >= 2)
                           self->reportException(arguments[1], "Unhandled promise rejection");
                         return JSValueMakeUndefined(context);
                       });
  JSValueRef exception = nullptr;
  JSGlobalContextSetUnhandledRejectionCallback(context_, tracker, &exception);
  if (exception != nullptr) reportException(exception);
}

void JSExecutor::destroyContext() {
  timers_.clear();
  if (context_ != nullptr) {
    JSGlobalContextRelease(context_);
    context_ = nullptr;
  }
}

void JSExecutor::invokeAsync(std::function<void()> work) {
  queue_->async([weak = weak_from_this(), work = std::move(work)] {
    if (auto self = weak.lock(); self && self->context_ != nullptr && !self->isInvalidated())
      work();
  });
}

void JSExecutor::invokeSync(const std::function<void()>& work) { queue_->sync(work); }

bool JSExecutor::evaluate(std::string_view source, std::string_view sourceURL) {
  JSStringHolder script(source);
  JSStringHolder url(sourceURL);
  JSValueRef exception = nullptr;
  JSEvaluateScript(context_, script.get(), nullptr, url.get(), 1, &exception);
  if (exception != nullptr) {
    reportException(exception);
    return false;
  }
  return true;
}

JSValueRef JSExecutor::call(JSObjectRef function, JSObjectRef thisObject,
                            std::span<const JSValueRef> arguments) {
  if (function == nullptr || !JSObjectIsFunction(context_, function)) return nullptr;
  JSValueRef exception = nullptr;
  JSValueRef result = JSObjectCallAsFunction(context_, function, thisObject, arguments.size(),
                                             arguments.data(), &exception);
  if (exception != nullptr) {
    reportException(exception);
    return nullptr;
  }
  return result;
}

JSValueRef JSExecutor::callGlobal(std::string_view name, std::span<const JSValueRef> arguments) {
  JSValueRef value = getProperty(context_, globalObject(), name);
  JSObjectRef function =
      JSValueIsObject(context_, value) ? JSValueToObject(context_, value, nullptr) : nullptr;
  return call(function, nullptr, arguments);
}

void JSExecutor::reportException(JSValueRef exception, std::string_view what) {
  if (isInvalidated()) return;  // the script was ended because the process is ending
  std::string message = stringFromJSValue(context_, exception);
  std::string file = "JavaScript";
  int line = 0;
  if (JSValueIsObject(context_, exception)) {
    JSObjectRef object = JSValueToObject(context_, exception, nullptr);
    JSValueRef lineValue = getProperty(context_, object, "line");
    if (JSValueIsNumber(context_, lineValue)) {
      // Checked before the cast: the property is whatever the script set it to (NaN, 1e300).
      const double number = JSValueToNumber(context_, lineValue, nullptr);
      if (number >= 1 && number <= 1e9) line = static_cast<int>(number);
    }
    JSValueRef urlValue = getProperty(context_, object, "sourceURL");
    if (JSValueIsString(context_, urlValue)) {
      file = stringFromJSValue(context_, urlValue);
      if (auto slash = file.rfind('/'); slash != std::string::npos) file = file.substr(slash + 1);
    }
    JSValueRef stackValue = getProperty(context_, object, "stack");
    if (JSValueIsString(context_, stackValue)) {
      if (std::string stack = stringFromJSValue(context_, stackValue); !stack.empty())
        message += "\n" + stack;
    }
  }
  RCTLogNativeInternal(RCTLogLevel::Error, file, line, "%@: %@", {what, message});
}

std::uint64_t JSExecutor::addTimer(JSObjectRef callback, std::optional<dispatch::Duration> period) {
  const std::uint64_t id = nextTimerId_++;
  timers_.emplace(id, Timer{jsi::Value(*this, callback), period});
  return id;
}

void JSExecutor::scheduleTimer(std::uint64_t id, std::optional<dispatch::Duration> delay) {
  if (!delay) return;  // it never comes; it stays until cleared
  queue_->asyncAt(dispatch::clock().now() + *delay, [weak = weak_from_this(), id] {
    if (auto self = weak.lock(); self && self->context_ != nullptr && !self->isInvalidated())
      self->fireTimer(id, std::nullopt);
  });
}

std::uint64_t JSExecutor::setTimer(JSObjectRef callback, double milliseconds, bool repeats) {
  std::optional<dispatch::Duration> delay = timerDelayFromMilliseconds(milliseconds);
  if (repeats && delay) delay = std::max(*delay, kShortestRepeat);
  // A repeating timer that never comes needs no period: it never fires to be repeated.
  const std::uint64_t id = addTimer(callback, repeats ? delay : std::nullopt);
  scheduleTimer(id, delay);
  return id;
}

std::uint64_t JSExecutor::setImmediate(JSObjectRef callback) {
  const std::uint64_t id = addTimer(callback, std::nullopt);
  invokeAsync([weak = weak_from_this(), id] {
    if (auto self = weak.lock()) self->fireTimer(id, std::nullopt);
  });
  return id;
}

std::uint64_t JSExecutor::requestFrame(JSObjectRef callback) {
  const std::uint64_t id = addTimer(callback, std::nullopt);
  std::shared_ptr<FrameSource> source;
  {
    std::lock_guard lock(frameSourceMutex_);
    source = frameSource_;
  }
  source->requestFrame([weak = weak_from_this(), id](dispatch::TimePoint frameTime) {
    if (auto self = weak.lock()) {
      self->invokeAsync([weak, id, frameTime] {
        if (auto executor = weak.lock()) executor->fireTimer(id, frameTime);
      });
    }
  });
  return id;
}

void JSExecutor::setFrameSource(std::shared_ptr<FrameSource> source) {
  if (!source) return;
  std::lock_guard lock(frameSourceMutex_);
  frameSource_ = std::move(source);
}

double JSExecutor::millisecondsSinceStart(dispatch::TimePoint time) const {
  return std::chrono::duration<double, std::milli>(time - timeOrigin_).count();
}

void JSExecutor::clearTimer(std::uint64_t id) { timers_.erase(id); }

void JSExecutor::fireTimer(std::uint64_t id, std::optional<dispatch::TimePoint> frameTime) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  // Copied or taken out before the call: the callback may clear or add timers.
  jsi::Value callback = it->second.callback;
  if (it->second.period) {
    scheduleTimer(id, it->second.period);
  } else {
    timers_.erase(it);
  }
  JSObjectRef function = JSValueToObject(context_, callback.toEngineValue(context_), nullptr);
  if (frameTime) {
    JSValueRef timestamp = JSValueMakeNumber(context_, millisecondsSinceStart(*frameTime));
    call(function, nullptr, {&timestamp, 1});
  } else {
    call(function, nullptr, {});
  }
}

}  // namespace rn
