#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dispatch/SerialQueue.h"
#include "runtime/TurboModule.h"
#include "runtime/engine/FrameSource.h"
#include "runtime/engine/HostFunction.h"
#include "runtime/jsi/jsi.h"

namespace rn {

// One JavaScript context and the thread that runs it. Every use of the context happens on that
// thread: other threads hand work over with invokeAsync. Timers, immediates and animation frames
// run there too: timers on the dispatch clock, frames when the frame source says.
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
  // Writes an uncaught JavaScript exception to the error log: its message, source file and line,
  // then its stack when it has one, all in one entry. `what` says how it went uncaught.
  void reportException(JSValueRef exception,
                       std::string_view what = "Uncaught JavaScript exception");

  // Timers, by id; ids count up from 1 and are never reused, so one id names one timer whatever
  // kind it is. A callback that throws is reported like any uncaught exception.
  // A timer fires after the delay in milliseconds (timerDelayFromMilliseconds: NaN and negative
  // delays wait nothing, one too long for any clock never fires). A repeating one fires again
  // every delay (at least 1 ms), counted from when it last fired: a late one does not catch up.
  std::uint64_t setTimer(JSObjectRef callback, double milliseconds, bool repeats);
  // Fires once, after the work already queued for the JavaScript thread.
  std::uint64_t setImmediate(JSObjectRef callback);
  // Fires once at the frame source's next frame, with the frame's time (frameTimestamp).
  std::uint64_t requestFrame(JSObjectRef callback);
  void clearTimer(std::uint64_t id);
  std::size_t pendingTimerCount() const { return timers_.size(); }
  // Milliseconds on the dispatch clock since the executor was made (performance.now()).
  double millisecondsSinceStart(dispatch::TimePoint time) const;

  // Any thread. The source that paces requestFrame: a DisplayFrameSource until another is set.
  void setFrameSource(std::shared_ptr<FrameSource> source);

 private:
  JSExecutor();
  void createContext();
  void destroyContext();
  void installRejectionTracker();
  std::uint64_t addTimer(JSObjectRef callback, std::optional<dispatch::Duration> period);
  void scheduleTimer(std::uint64_t id, std::optional<dispatch::Duration> delay);
  void fireTimer(std::uint64_t id, std::optional<dispatch::TimePoint> frameTime);
  static bool shouldTerminateScript(JSContextRef context, void* executor);

  struct Timer {
    jsi::Value callback;
    std::optional<dispatch::Duration> period;  // set for repeating timers
  };

  const dispatch::TimePoint timeOrigin_;
  std::unique_ptr<dispatch::SerialQueue> queue_;
  std::atomic<bool> invalidated_{false};
  JSGlobalContextRef context_ = nullptr;
  std::uint64_t nextTimerId_ = 1;
  std::map<std::uint64_t, Timer> timers_;  // JavaScript thread only
  std::mutex frameSourceMutex_;
  std::shared_ptr<FrameSource> frameSource_;  // guarded by frameSourceMutex_
};

}  // namespace rn
