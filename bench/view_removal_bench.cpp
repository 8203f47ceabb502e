// What UIManager.removeView costs with many elements alive, from the JavaScript call to the
// native views forgotten on the main thread:
//   BM_RemoveLeaves     100,000 views side by side under one parent; each iteration removes
//                       1,000 of them (then, untimed, makes 1,000 new ones so the count stays).
//   BM_RemoveDeepChain  a chain of range(0) views nested one in the next, beside 100,000 flat
//                       views; each iteration removes the chain from its top (and, untimed,
//                       builds it again).
// The "per_removal" counter is the time of one removeView call (per chain for the chain).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/ObjCClassBuilder.h"
#include "platform/uikit/UIView.h"
#include "runtime/RCTBridgeModule.h"
#include "runtime/RCTInstance.h"
#include "runtime/RCTViewManager.h"

namespace {

class RemovalPanel : public UIView {};
class RemovalPanelManager : public RCTViewManager {
 public:
  std::shared_ptr<UIView> view() override { return std::make_shared<RemovalPanel>(); }
};

TALVORIN_AT_LOAD(TALVORIN_LOAD_INITIALISER(90), registerRemovalPanel) {
  ObjCClassBuilder<RemovalPanel>("RemovalPanel", "UIView").registerClass();
  RCTRegisterModule(
      ObjCClassBuilder<RemovalPanelManager>("RemovalPanelManager", "RCTViewManager")
          .classMethod("requiresMainQueueSetup", [] { return NSNumber::numberWithBool(true); })
          .registerClass());
}

constexpr long kContainerTag = 2;
constexpr long kFlatViews = 100000;
constexpr long kRemovalsPerIteration = 1000;

// Element tags: the container, then the flat views, then the chain's views.
constexpr long kFirstFlatTag = 10;
constexpr long kFirstChainTag = kFirstFlatTag + 10 * kFlatViews;

constexpr const char* kHelpers = R"JS(
  globalThis.makeFlat = (first, count) => {
    const tags = [];
    for (let tag = first; tag < first + count; ++tag) {
      UIManager.createView(tag, 'RemovalPanel', 1, {});
      tags.push(tag);
    }
    UIManager.setChildren(2, tags);
  };
  globalThis.removeRange = (first, count) => {
    for (let tag = first; tag < first + count; ++tag) UIManager.removeView(tag);
  };
  globalThis.makeChain = (first, depth) => {
    for (let tag = first; tag < first + depth; ++tag) UIManager.createView(tag, 'RemovalPanel', 1, {});
    for (let tag = first; tag < first + depth - 1; ++tag) UIManager.setChildren(tag, [tag + 1]);
    UIManager.setChildren(2, [first]);
  };
  UIManager.createView(2, 'RemovalPanel', 1, {});
)JS";

// The bench's thread is the main thread: it serves the main queue until the condition holds.
template <typename Condition>
void serveMainQueueUntil(Condition condition) {
  auto& mainLoop = dispatch::MainQueue::shared().loop();
  while (!condition()) mainLoop.runReady();
}

std::shared_ptr<rn::RCTInstance> makeInstanceWithFlatViews() {
  auto instance = rn::RCTInstance::create(nullptr);
  instance->evaluateScript(kHelpers, "bench.js");
  instance->evaluateScript(
      "makeFlat(" + std::to_string(kFirstFlatTag) + ", " + std::to_string(kFlatViews) + ");",
      "bench.js");
  const long last = kFirstFlatTag + kFlatViews - 1;
  serveMainQueueUntil([&] {
    auto view = instance->viewForTag(last);
    return view && view->superview();
  });
  return instance;
}

void finish(std::shared_ptr<rn::RCTInstance> instance) {
  instance.reset();
  dispatch::MainQueue::shared().loop().runReady();
}

void BM_RemoveLeaves(benchmark::State& state) {
  auto instance = makeInstanceWithFlatViews();
  long oldest = kFirstFlatTag;
  long next = kFirstFlatTag + kFlatViews;
  for (auto _ : state) {
    instance->evaluateScript("removeRange(" + std::to_string(oldest) + ", " +
                                 std::to_string(kRemovalsPerIteration) + ");",
                             "bench.js");
    const long lastRemoved = oldest + kRemovalsPerIteration - 1;
    serveMainQueueUntil([&] { return instance->viewForTag(lastRemoved) == nullptr; });
    oldest += kRemovalsPerIteration;

    state.PauseTiming();
    instance->evaluateScript(
        "makeFlat(" + std::to_string(next) + ", " + std::to_string(kRemovalsPerIteration) + ");",
        "bench.js");
    next += kRemovalsPerIteration;
    serveMainQueueUntil([&] {
      auto view = instance->viewForTag(next - 1);
      return view && view->superview();
    });
    state.ResumeTiming();
  }
  state.counters["per_removal"] = benchmark::Counter(
      static_cast<double>(kRemovalsPerIteration),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  finish(std::move(instance));
}
BENCHMARK(BM_RemoveLeaves)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RemoveDeepChain(benchmark::State& state) {
  auto instance = makeInstanceWithFlatViews();
  const long depth = state.range(0);
  long first = kFirstChainTag;
  auto build = [&] {
    instance->evaluateScript(
        "makeChain(" + std::to_string(first) + ", " + std::to_string(depth) + ");", "bench.js");
    serveMainQueueUntil([&] {
      auto top = instance->viewForTag(first);
      return top && top->superview();
    });
  };
  build();
  for (auto _ : state) {
    instance->evaluateScript("UIManager.removeView(" + std::to_string(first) + ");", "bench.js");
    const long leaf = first + depth - 1;
    serveMainQueueUntil([&] { return instance->viewForTag(leaf) == nullptr; });

    state.PauseTiming();
    first += depth;
    build();
    state.ResumeTiming();
  }
  state.counters["per_removal"] = benchmark::Counter(
      1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  finish(std::move(instance));
}
BENCHMARK(BM_RemoveDeepChain)
    ->Arg(5000)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
