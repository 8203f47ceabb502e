// The cost of one "writeToAppGroup": opening the app-group store, writing the payload and
// synchronising it durably, against the cost of the write and synchronise alone on an open store.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Talvorin/IOSWidgetBridge.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {

constexpr const char* kGroup = "group.com.talvorin.Talvorin.widgets";

// A data home of its own for the benchmark, removed afterwards.
class BenchmarkDataHome {
 public:
  BenchmarkDataHome() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "talvorin-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    setenv("XDG_DATA_HOME", path_.c_str(), 1);
  }
  ~BenchmarkDataHome() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::filesystem::path path_;
};

std::shared_ptr<NSString> payloadOfSize(std::int64_t bytes) {
  return NSString::make(R"({"items":")" + std::string(static_cast<std::size_t>(bytes), 'x') +
                        R"("})");
}

void BM_WriteToAppGroup(benchmark::State& state) {
  BenchmarkDataHome dataHome;
  IOSWidgetBridge bridge(kGroup);
  auto payload = payloadOfSize(state.range(0));
  bool settled = true;
  auto resolve = [](Id) {};
  auto reject = [&](const std::string&, const std::string&, const std::shared_ptr<NSError>&) {
    settled = false;
  };
  for (auto _ : state) bridge.writeToAppGroup(payload, resolve, reject);
  if (!settled) state.SkipWithError("a write was rejected");
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteToAppGroup)->Arg(256)->Arg(64 << 10);

void BM_StoreWriteAndSynchronize(benchmark::State& state) {
  BenchmarkDataHome dataHome;
  auto store = NSUserDefaults::initWithSuiteName(kGroup);
  if (!store) {
    state.SkipWithError("the store cannot be opened");
    return;
  }
  auto payload = payloadOfSize(state.range(0));
  bool stored = true;
  for (auto _ : state) {
    store->setObject(payload, "widget_payload");
    stored = store->synchronize() && stored;
  }
  if (!stored) state.SkipWithError("a write was not stored");
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoreWriteAndSynchronize)->Arg(256)->Arg(64 << 10);

}  // namespace

BENCHMARK_MAIN();
