// The component table's two costs: the first query, which looks up the 54 classes by name and
// builds the map (measured by building a fresh table each iteration, since the process-wide one
// is built only once), and every later query, which is the run-once guard's fast check.
#include <benchmark/benchmark.h>

#include "generated/RCTAppDependencyProvider.h"
#include "generated/RCTThirdPartyComponentsProvider.h"

namespace {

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
  for (auto _ : state) benchmark::DoNotOptimize(provider.thirdPartyFabricComponents());
}
BENCHMARK(BM_ComponentTableRepeatedQuery);

void BM_ModuleProvidersRepeatedQuery(benchmark::State& state) {
  RCTAppDependencyProvider provider;
  provider.moduleProviders();
  for (auto _ : state) benchmark::DoNotOptimize(provider.moduleProviders());
}
BENCHMARK(BM_ModuleProvidersRepeatedQuery);

}  // namespace

BENCHMARK_MAIN();
