// What a hop between JavaScript and native code costs in the UI runtime, next to the floors it
// is built on, measured in one run:
//   BM_JSPromiseRoundTrip   a JavaScript loop of awaited calls into a module method that
//                           resolves at once: the call, the hop to the module queue, the method,
//                           the settlement handed back to the JavaScript thread and the `then`.
//   BM_NativeEventRoundTrip a module method (on the module queue) fires a view's bubbling event
//                           callback; the JavaScript handler calls the method again.
//   BM_QueuePingPong        floor: a task bounced between two serial queues, the mechanism both
//                           round trips above ride on (one hop each way).
//   BM_EmptyHostFunction    floor: JavaScript calling a native function that does nothing.
//   BM_RoundTripMemory      100,000 awaited round trips; resident memory before and after.
// Every time is per call (or per round trip), in the "per_call" counter.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/ObjCClassBuilder.h"
#include "platform/uikit/UIView.h"
#include "runtime/RCTBridgeModule.h"
#include "runtime/RCTComponent.h"
#include "runtime/RCTInstance.h"
#include "runtime/RCTViewManager.h"
#include "runtime/engine/HostFunction.h"
#include "runtime/engine/JSExecutor.h"

namespace {

// Counts finished batches; the JavaScript side reports one through the synchronous "done".
class BatchSignal {
 public:
  long expectNext() {
    std::lock_guard lock(mutex_);
    return completed_ + 1;
  }
  void complete() {
    {
      std::lock_guard lock(mutex_);
      ++completed_;
    }
    done_.notify_all();
  }
  void waitFor(long target) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return completed_ >= target; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  long completed_ = 0;
};

BatchSignal& batches() {
  static BatchSignal signal;
  return signal;
}

// The event callback of the one bench view, copied once the runtime has set it. Written on the
// main thread before any event is fired, read on the module queue afterwards.
std::mutex gEventMutex;
RCTBubblingEventBlock gOnTick;

class BenchModule : public NSObject {};
class BenchPanel : public UIView {};
class BenchPanelManager : public RCTViewManager {
 public:
  std::shared_ptr<UIView> view() override { return std::make_shared<BenchPanel>(); }
};

constexpr RCTMethodInfo kEcho{"",
                              "echo:(NSString *)text resolve:(RCTPromiseResolveBlock)resolve "
                              "reject:(RCTPromiseRejectBlock)reject",
                              false};
constexpr RCTMethodInfo kTick{"", "tick:(double)remaining", false};
constexpr RCTMethodInfo kDone{"", "done", true};

TALVORIN_AT_LOAD(TALVORIN_LOAD_INITIALISER(90), registerBenchModule) {
  RCTRegisterModule(
      ObjCClassBuilder<BenchModule>("BenchModule")
          .classMethod("__rct_export__1", [] { return RCTExportedMethodRecord(kEcho); })
          .classMethod("__rct_export__2", [] { return RCTExportedMethodRecord(kTick); })
          .classMethod("__rct_export__3", [] { return RCTExportedMethodRecord(kDone); })
          .methodWithArguments("echo:resolve:reject:",
                               [](BenchModule&, std::span<const Id> arguments) -> Id {
                                 RCTResolveArgument(arguments, 1)(arguments[0]);
                                 return nullptr;
                               })
          .methodWithArguments("tick:",
                               [](BenchModule&, std::span<const Id> arguments) -> Id {
                                 RCTBubblingEventBlock onTick;
                                 {
                                   std::lock_guard lock(gEventMutex);
                                   onTick = gOnTick;
                                 }
                                 if (onTick) onTick(NSDictionary::make({{"left", arguments[0]}}));
                                 return nullptr;
                               })
          .method("done", [](BenchModule&) { batches().complete(); })
          .registerClass());
  ObjCClassBuilder<BenchPanel>("BenchPanel", "UIView")
      .methodWithArguments(
          "setOnTick:",
          [](BenchPanel&, std::span<const Id> arguments) -> Id {
            std::lock_guard lock(gEventMutex);
            gOnTick = RCTBubblingEventBlockFromObject(arguments.empty() ? nullptr : arguments[0]);
            return nullptr;
          })
      .registerClass();
  RCTRegisterModule(
      ObjCClassBuilder<BenchPanelManager>("BenchPanelManager", "RCTViewManager")
          .classMethod("requiresMainQueueSetup", [] { return NSNumber::numberWithBool(true); })
          .classMethod("propConfig_onTick", [] { return RCTBubblingEventPropConfig(); })
          .registerClass());
}

// Per-call time: the counter divides the elapsed time by every call of every iteration.
void reportPerCall(benchmark::State& state, std::int64_t callsPerIteration) {
  state.counters["per_call"] = benchmark::Counter(
      static_cast<double>(callsPerIteration),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

constexpr const char* kBatchScript = R"JS(
  globalThis.awaitedCalls = async (n) => {
    const m = NativeModules.BenchModule;
    for (let i = 0; i < n; ++i) await m.echo('ping');
    m.done();
  };
)JS";

// Runs n awaited calls from JavaScript and waits for the whole batch.
void runAwaitedBatch(rn::RCTInstance& instance, long n) {
  const long target = batches().expectNext();
  instance.evaluateScript("awaitedCalls(" + std::to_string(n) + ");", "bench.js");
  batches().waitFor(target);
}

void BM_JSPromiseRoundTrip(benchmark::State& state) {
  auto instance = rn::RCTInstance::create(nullptr);
  instance->evaluateScript(kBatchScript, "bench.js");
  const long n = state.range(0);
  runAwaitedBatch(*instance, n);  // warm-up: module made, code compiled
  for (auto _ : state) runAwaitedBatch(*instance, n);
  reportPerCall(state, n);
}
BENCHMARK(BM_JSPromiseRoundTrip)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_NativeEventRoundTrip(benchmark::State& state) {
  auto instance = rn::RCTInstance::create(nullptr);
  instance->evaluateScript(R"JS(
    const m = NativeModules.BenchModule;
    UIManager.createView(2, 'BenchPanel', 1, {
      onTick: (e) => { const left = e.nativeEvent.left; if (left > 0) m.tick(left - 1); else m.done(); },
    });
  )JS",
                           "bench.js");
  auto& mainLoop = dispatch::MainQueue::shared().loop();
  for (;;) {
    mainLoop.runReady();
    std::lock_guard lock(gEventMutex);
    if (gOnTick) break;
  }
  const long n = state.range(0);
  auto fire = [&] {
    const long target = batches().expectNext();
    instance->evaluateScript("m.tick(" + std::to_string(n) + ");", "bench.js");
    batches().waitFor(target);
  };
  fire();
  for (auto _ : state) fire();
  reportPerCall(state, n);
  instance.reset();
  {
    std::lock_guard lock(gEventMutex);
    gOnTick = nullptr;
  }
  mainLoop.runReady();
}
BENCHMARK(BM_NativeEventRoundTrip)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_QueuePingPong(benchmark::State& state) {
  dispatch::SerialQueue left("bench.left");
  dispatch::SerialQueue right("bench.right");
  const long n = state.range(0);
  std::function<void(long)> serve = [&](long remaining) {
    if (remaining == 0) {
      batches().complete();
      return;
    }
    right.async([&, remaining] { left.async([&, remaining] { serve(remaining - 1); }); });
  };
  auto batch = [&] {
    const long target = batches().expectNext();
    left.async([&] { serve(n); });
    batches().waitFor(target);
  };
  batch();
  for (auto _ : state) batch();
  reportPerCall(state, n);
}
BENCHMARK(BM_QueuePingPong)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EmptyHostFunction(benchmark::State& state) {
  auto executor = rn::JSExecutor::create();
  const long n = state.range(0);
  executor->invokeSync([&] {
    JSContextRef context = executor->globalContext();
    rn::setProperty(
        context, executor->globalObject(), "nothing",
        rn::makeHostFunction(context, "nothing",
                             [](JSContextRef c, JSObjectRef, std::size_t, const JSValueRef[],
                                JSValueRef*) { return JSValueMakeUndefined(c); }));
    executor->evaluate(
        "globalThis.callNothing = (n) => { for (let i = 0; i < n; ++i) nothing(); };", "bench.js");
  });
  const std::string script = "callNothing(" + std::to_string(n) + ");";
  for (auto _ : state) executor->invokeSync([&] { executor->evaluate(script, "bench.js"); });
  reportPerCall(state, n);
}
BENCHMARK(BM_EmptyHostFunction)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

double residentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

void BM_RoundTripMemory(benchmark::State& state) {
  auto instance = rn::RCTInstance::create(nullptr);
  instance->evaluateScript(kBatchScript, "bench.js");
  // The first batches grow the JavaScript heap to its working size.
  for (int i = 0; i < 10; ++i) runAwaitedBatch(*instance, 10000);
  const double before = residentKilobytes();
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) runAwaitedBatch(*instance, 10000);
  }
  const double after = residentKilobytes();
  state.counters["rss_before_kB"] = before;
  state.counters["rss_after_kB"] = after;
  state.counters["rss_growth_kB"] = after - before;
  reportPerCall(state, 100000);
}
BENCHMARK(BM_RoundTripMemory)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
