// The cost of one "writeToAppGroup", from the bridge call to its resolve: opening the app-group
// store, writing the payload and synchronising it durably. Measured against its floor in the same
// run: the cheapest durable replacement of a file with the same bytes (write, fsync, rename, fsync
// of the directory). The end of the run prints both for 4 KB and their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "Talvorin/IOSWidgetBridge.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {

constexpr const char* kGroup = "group.com.talvorin.Talvorin.widgets";
constexpr std::int64_t kComparedBytes = 4 << 10;
constexpr double kRatioGoal = 1.5;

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

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A JSON payload of exactly that many bytes. Successive writes alternate between two variants: the
// store skips a write that changes nothing, and a widget's payload changes from one write to the
// next.
std::string payloadOfSize(std::int64_t bytes, char fillWith = 'x') {
  const std::string head = R"({"items":")";
  const std::string tail = R"("})";
  const auto fill = static_cast<std::size_t>(bytes) - head.size() - tail.size();
  return head + std::string(fill, fillWith) + tail;
}

void BM_WriteToAppGroup(benchmark::State& state) {
  BenchmarkDataHome dataHome;
  IOSWidgetBridge bridge(kGroup);
  const std::shared_ptr<NSString> payloads[] = {NSString::make(payloadOfSize(state.range(0), 'x')),
                                                NSString::make(payloadOfSize(state.range(0), 'y'))};
  std::size_t next = 0;
  std::int64_t resolved = 0;
  auto resolve = [&](const Id&) { ++resolved; };
  auto reject = [](const std::string&, const std::string&, const std::shared_ptr<NSError>&) {};
  for (auto _ : state) bridge.writeToAppGroup(payloads[next++ % 2], resolve, reject);
  if (resolved != state.iterations()) state.SkipWithError("a write was rejected");
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteToAppGroup)
    ->Arg(256)
    ->Arg(kComparedBytes)
    ->Arg(64 << 10)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_StoreWriteAndSynchronize(benchmark::State& state) {
  BenchmarkDataHome dataHome;
  auto store = NSUserDefaults::initWithSuiteName(kGroup);
  if (!store) {
    state.SkipWithError("the store cannot be opened");
    return;
  }
  const std::shared_ptr<NSString> payloads[] = {NSString::make(payloadOfSize(state.range(0), 'x')),
                                                NSString::make(payloadOfSize(state.range(0), 'y'))};
  std::size_t next = 0;
  bool stored = true;
  for (auto _ : state) {
    store->setObject(payloads[next++ % 2], "widget_payload");
    stored = store->synchronize() && stored;
  }
  if (!stored) state.SkipWithError("a write was not stored");
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoreWriteAndSynchronize)
    ->Arg(256)
    ->Arg(kComparedBytes)
    ->Arg(64 << 10)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The floor: the bytes written to a new file, the file synced, renamed over the old one, and the
// directory synced so that the rename itself survives a power cut.
void BM_DurableFileReplace(benchmark::State& state) {
  BenchmarkDataHome dataHome;
  const auto target = dataHome.path() / "payload";
  const auto temporary = dataHome.path() / "payload.new";
  const std::string payloads[] = {payloadOfSize(state.range(0), 'x'),
                                  payloadOfSize(state.range(0), 'y')};
  std::size_t next = 0;
  const int directory = open(dataHome.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool durable = directory >= 0;
  for (auto _ : state) {
    const std::string& payload = payloads[next++ % 2];
    const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    durable = file >= 0 &&
              write(file, payload.data(), payload.size()) == static_cast<ssize_t>(payload.size()) &&
              fsync(file) == 0 && durable;
    if (file >= 0) close(file);
    durable =
        std::rename(temporary.c_str(), target.c_str()) == 0 && fsync(directory) == 0 && durable;
  }
  if (directory >= 0) close(directory);
  if (!durable) state.SkipWithError("a replacement failed");
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DurableFileReplace)
    ->Arg(256)
    ->Arg(kComparedBytes)
    ->Arg(64 << 10)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The console report, followed by the 4 KB write against its floor.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        microseconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const std::string size = "/" + std::to_string(kComparedBytes) + "/real_time";
    const auto write = microseconds_.find("BM_WriteToAppGroup" + size);
    const auto floor = microseconds_.find("BM_DurableFileReplace" + size);
    if (write == microseconds_.end() || floor == microseconds_.end()) return;
    const double ratio = write->second / floor->second;
    std::printf(
        "\n4 KB writeToAppGroup, call to resolve: %.1f us\n"
        "4 KB durable file replace (write, fsync, rename, directory fsync): %.1f us\n"
        "ratio %.2f (goal %.1f or less)\n",
        write->second, floor->second, ratio, kRatioGoal);
  }

 private:
  std::map<std::string, double> microseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
