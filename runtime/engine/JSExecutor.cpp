#include "runtime/engine/JSExecutor.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "runtime/RCTLog.h"
#include "runtime/engine/JSStringHolder.h"
#include "runtime/engine/JSValueConversion.h"

// JavaScriptCore's watchdog: after a script has run for the limit, it asks the callback whether
// to end the script, and asks again after each further limit.
extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef context, void* data);
JS_EXPORT void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
                                                   JSShouldTerminateCallback callback, void* data);
}

namespace rn {
namespace {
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
    : queue_(std::make_unique<dispatch::SerialQueue>("com.facebook.react.JavaScript")) {}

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
  // The executor outlives its context, which invalidate() and the destructor release first.
  JSContextGroupSetExecutionTimeLimit(JSContextGetGroup(context_), kTerminationCheckInterval,
                                      &JSExecutor::shouldTerminateScript, this);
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

void JSExecutor::reportException(JSValueRef exception) {
  if (isInvalidated()) return;  // the script was ended because the process is ending
  std::string message = stringFromJSValue(context_, exception);
  std::string file = "JavaScript";
  int line = 0;
  if (JSValueIsObject(context_, exception)) {
    JSObjectRef object = JSValueToObject(context_, exception, nullptr);
    JSValueRef lineValue = getProperty(context_, object, "line");
    if (JSValueIsNumber(context_, lineValue)) {
      line = static_cast<int>(JSValueToNumber(context_, lineValue, nullptr));
    }
    JSValueRef urlValue = getProperty(context_, object, "sourceURL");
    if (JSValueIsString(context_, urlValue)) {
      file = stringFromJSValue(context_, urlValue);
      if (auto slash = file.rfind('/'); slash != std::string::npos) file = file.substr(slash + 1);
    }
  }
  RCTLogNativeInternal(RCTLogLevel::Error, file, line, "Uncaught JavaScript exception: %@",
                       {message});
}

std::uint64_t JSExecutor::setTimeout(JSObjectRef callback, double milliseconds) {
  const std::uint64_t id = nextTimerId_++;
  timers_.emplace(id, jsi::Value(*this, callback));
  const auto delay = milliseconds > 0 ? static_cast<std::int64_t>(milliseconds * 1e6) : 0;
  queue_->asyncAt(
      dispatch::clock().now() + dispatch::Duration(delay), [weak = weak_from_this(), id] {
        if (auto self = weak.lock(); self && self->context_ != nullptr && !self->isInvalidated())
          self->fireTimer(id);
      });
  return id;
}

void JSExecutor::clearTimeout(std::uint64_t id) { timers_.erase(id); }

void JSExecutor::fireTimer(std::uint64_t id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  jsi::Value callback = std::move(it->second);
  timers_.erase(it);
  JSObjectRef function = JSValueToObject(context_, callback.toEngineValue(context_), nullptr);
  call(function, nullptr, {});
}

}  // namespace rn
