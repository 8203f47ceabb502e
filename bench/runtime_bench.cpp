// The cost of one asynchronous JavaScript call into a native module that answers through a
// promise: argument conversion, the hop to the module queue, the method, the settlement handed
// back to the JavaScript thread and the promise's reaction, which tells the benchmark it is done.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/ObjCClassBuilder.h"
#include "runtime/RCTBridgeModule.h"
#include "runtime/RCTInstance.h"

namespace {

class BenchModule : public NSObject {};

std::mutex gMutex;
std::condition_variable gDone;
long gCompleted = 0;

constexpr RCTMethodInfo kEcho{"",
                              "echo:(NSString *)text resolve:(RCTPromiseResolveBlock)resolve "
                              "reject:(RCTPromiseRejectBlock)reject",
                              false};
constexpr RCTMethodInfo kDone{"", "done", false};

TALVORIN_AT_LOAD(TALVORIN_LOAD_INITIALISER(90), registerBenchModule) {
  RCTRegisterModule(
      ObjCClassBuilder<BenchModule>("BenchModule")
          .classMethod("__rct_export__1", [] { return RCTExportedMethodRecord(kEcho); })
          .classMethod("__rct_export__2", [] { return RCTExportedMethodRecord(kDone); })
          .methodWithArguments("echo:resolve:reject:",
                               [](BenchModule&, std::span<const Id> arguments) -> Id {
                                 RCTResolveArgument(arguments, 1)(arguments[0]);
                                 return nullptr;
                               })
          .method("done",
                  [](BenchModule&) {
                    std::lock_guard lock(gMutex);
                    ++gCompleted;
                    gDone.notify_all();
                  })
          .registerClass());
}

void BM_PromiseRoundTrip(benchmark::State& state) {
  auto instance = rn::RCTInstance::create(nullptr);
  instance->evaluateScript(
      "globalThis.roundTrip = () => NativeModules.BenchModule.echo('ping')"
      ".then(() => NativeModules.BenchModule.done());",
      "bench.js");
  for (auto _ : state) {
    long target = 0;
    {
      std::lock_guard lock(gMutex);
      target = gCompleted + 1;
    }
    instance->evaluateScript("roundTrip();", "bench.js");
    std::unique_lock lock(gMutex);
    gDone.wait(lock, [&] { return gCompleted >= target; });
  }
}
BENCHMARK(BM_PromiseRoundTrip)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
