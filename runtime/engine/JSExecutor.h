#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/dispatch/SerialQueue.h"
#include "runtime/TurboModule.h"
#include "runtime/engine/HostFunction.h"
#include "runtime/jsi/jsi.h"

namespace rn {

// One JavaScript context and the thread that runs it. Every use of the context happens on that
// thread: other threads hand work over with invokeAsync. Timers (setTimeout) run there too, on the
// dispatch clock.
//
// Lifetime: shared. Work that may outlive it (promise callbacks, event callbacks, timers) holds it
// weakly and is dropped once it is gone. It may be destroyed on any thread, its own included.
class JSExecutor final : public jsi::Runtime,
                         public react::CallInvoker,
                         public std::enable_shared_from_this<JSExecutor> {
 public:
  // Starts the thread and creates the context on it.
  static std::shared_ptr<JSExecutor> create();
  ~JSExecutor() override;

  // Runs the work on the JavaScript thread, later, in submission order; nothing once invalidated.
  void invokeAsync(std::function<void()> work) override;
  // Runs the work on the JavaScript thread and waits for it (never from the JavaScript thread).
  void invokeSync(const std::function<void()>& work);
  bool isOnJavaScriptThread() const { return queue_->isCurrent(); }
  // Lets the thread look again for timers that became due (after a mock clock has moved).
  void wake() { queue_->wake(); }

  // Ends the executor for the end of the process: a script that is running is interrupted,
  // queued work and timers are dropped, lastWork runs on the JavaScript thread while the context
  // is still whole, the context is released and the thread ends. Returns once it has. Not from the
  // JavaScript thread. Further calls do nothing.
  void invalidate(const std::function<void()>& lastWork = {});
  bool isInvalidated() const { return invalidated_.load(std::memory_order_acquire); }

  // JavaScript thread only from here on.
  OpaqueJSContext* globalContext() const override { return context_; }
  JSObjectRef globalObject() const { return JSContextGetGlobalObject(context_); }

  // Evaluates a script. An exception is reported (message, file and line) and answers false.
  bool evaluate(std::string_view source, std::string_view sourceURL);
  // Calls a function; an exception is reported and answers none.
  JSValueRef call(JSObjectRef function, JSObjectRef thisObject,
                  std::span<const JSValueRef> arguments);
  // Calls a global function by name (for the runtime's own entry points).
  JSValueRef callGlobal(std::string_view name, std::span<const JSValueRef> arguments);
  // Writes an uncaught JavaScript exception to the error log with its message and source line.
  void reportException(JSValueRef exception);

  // Timers, by id.
  std::uint64_t setTimeout(JSObjectRef callback, double milliseconds);
  void clearTimeout(std::uint64_t id);
  std::size_t pendingTimerCount() const { return timers_.size(); }

 private:
  JSExecutor();
  void createContext();
  void destroyContext();
  void fireTimer(std::uint64_t id);
  static bool shouldTerminateScript(JSContextRef context, void* executor);

  std::unique_ptr<dispatch::SerialQueue> queue_;
  std::atomic<bool> invalidated_{false};
  JSGlobalContextRef context_ = nullptr;
  std::uint64_t nextTimerId_ = 1;
  std::map<std::uint64_t, jsi::Value> timers_;  // JavaScript thread only
};

}  // namespace rn
