// The component table's two costs: the first query, which looks up the 54 classes by name and
// builds the map (measured by building a fresh table each iteration, since the process-wide one
// is built only once), and every later query, which is the run-once guard's fast check.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "generated/RCTAppDependencyProvider.h"
#include "generated/RCTThirdPartyComponentsProvider.h"

namespace {
std::atomic<long> gAllocations{0};
}

// Every allocation of the process is counted, so that a query can show it allocates nothing.
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

// Allocations per iteration, as a counter beside the time.
class AllocationCounter {
 public:
  explicit AllocationCounter(benchmark::State& state)
      : state_(state), start_(gAllocations.load()) {}
  ~AllocationCounter() {
    state_.counters["allocs/iter"] = benchmark::Counter(
        static_cast<double>(gAllocations.load() - start_), benchmark::Counter::kAvgIterations);
  }

 private:
  benchmark::State& state_;
  long start_;
};

void BM_ComponentTableFirstQuery(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(RCTThirdPartyComponentsProvider::buildThirdPartyComponents(
        RCTThirdPartyComponentsProvider::source()));
  }
}
BENCHMARK(BM_ComponentTableFirstQuery);

void BM_ComponentTableRepeatedQuery(benchmark::State& state) {
  RCTAppDependencyProvider provider;
  provider.thirdPartyFabricComponents();
  AllocationCounter allocations(state);
  for (auto _ : state) benchmark::DoNotOptimize(provider.thirdPartyFabricComponents());
}
BENCHMARK(BM_ComponentTableRepeatedQuery);

// The table's own query, without the provider's forwarding call in front.
void BM_ComponentTableOwnRepeatedQuery(benchmark::State& state) {
  RCTThirdPartyComponentsProvider::thirdPartyFabricComponents();
  AllocationCounter allocations(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(RCTThirdPartyComponentsProvider::thirdPartyFabricComponents());
  }
}
BENCHMARK(BM_ComponentTableOwnRepeatedQuery);

// The floor: the same table read from a plain variable, with no run-once guard in front.
std::shared_ptr<const NSDictionary> gUnguardedTable;
[[gnu::noinline]] std::shared_ptr<const NSDictionary> unguardedTable() { return gUnguardedTable; }

void BM_ComponentTableUnguardedReadFloor(benchmark::State& state) {
  gUnguardedTable = RCTAppDependencyProvider().thirdPartyFabricComponents();
  AllocationCounter allocations(state);
  for (auto _ : state) benchmark::DoNotOptimize(unguardedTable());
}
BENCHMARK(BM_ComponentTableUnguardedReadFloor);

void BM_ModuleProvidersRepeatedQuery(benchmark::State& state) {
  RCTAppDependencyProvider provider;
  provider.moduleProviders();
  AllocationCounter allocations(state);
  for (auto _ : state) benchmark::DoNotOptimize(provider.moduleProviders());
}
BENCHMARK(BM_ModuleProvidersRepeatedQuery);

}  // namespace

BENCHMARK_MAIN();
