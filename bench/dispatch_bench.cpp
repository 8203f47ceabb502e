// Dispatch primitives beside their floors, measured in the same run:
//  - the fast path of dispatch_once after the first call, against a function-local static;
//  - an asynchronous hop to a serial queue and back, against a bare two-thread ping-pong on a
//    mutex and a condition variable.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/SerialQueue.h"

namespace {

int* onceValue() {
  static dispatch_once_t token;
  static int value = 0;
  dispatch_once(&token, [] { value = 7; });
  return &value;
}

// Not a constant: the static then needs its guard, as a real lazily made value does.
[[gnu::noinline]] int initialValue() {
  static volatile int startValue = 7;
  return startValue;
}

int* staticValue() {
  static int value = initialValue();
  return &value;
}

void BM_OnceFastPath(benchmark::State& state) {
  onceValue();
  for (auto _ : state) benchmark::DoNotOptimize(onceValue());
}
BENCHMARK(BM_OnceFastPath);

void BM_FunctionLocalStaticFloor(benchmark::State& state) {
  staticValue();
  for (auto _ : state) benchmark::DoNotOptimize(staticValue());
}
BENCHMARK(BM_FunctionLocalStaticFloor);

// One round trip: post a task to the serial queue, which posts the answer back to a waiting
// caller (here: a second serial queue, so both sides use the dispatch mechanism).
void BM_SerialQueueHopAndBack(benchmark::State& state) {
  dispatch::SerialQueue there("bench.there");
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  for (auto _ : state) {
    {
      std::lock_guard lock(mutex);
      done = false;
    }
    there.async([&] {
      std::lock_guard lock(mutex);
      done = true;
      answered.notify_one();
    });
    std::unique_lock lock(mutex);
    answered.wait(lock, [&] { return done; });
  }
}
BENCHMARK(BM_SerialQueueHopAndBack)->UseRealTime();

void BM_MutexConditionPingPongFloor(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable changed;
  int turn = 0;  // 0: caller's turn, 1: the other thread's, -1: stop
  std::thread other([&] {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return turn != 0; });
      if (turn < 0) return;
      turn = 0;
      changed.notify_all();
    }
  });
  for (auto _ : state) {
    std::unique_lock lock(mutex);
    turn = 1;
    changed.notify_all();
    changed.wait(lock, [&] { return turn == 0; });
  }
  {
    std::lock_guard lock(mutex);
    turn = -1;
  }
  changed.notify_all();
  other.join();
}
BENCHMARK(BM_MutexConditionPingPongFloor)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
