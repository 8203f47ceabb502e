// Whether "reloadWidget" stays as fast after long use as it is at first: 10,000 calls in a row
// against one widget-centre store, each timed on its own. Reports the mean and median time of the
// first and last 1,000 calls, their ratio (goal: 1.2 or less) and the largest size that the store's
// write-ahead log reached. Run it twice in a row to see a store that an earlier process left.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "Talvorin/IOSWidgetBridge.h"
#include "platform/widgetkit/WidgetCenter.h"

namespace {

constexpr int kCalls = 10'000;
constexpr int kCompared = 1'000;
constexpr double kRatioGoal = 1.2;

double meanMicroseconds(std::vector<double>::const_iterator begin,
                        std::vector<double>::const_iterator end) {
  return std::accumulate(begin, end, 0.0) / static_cast<double>(end - begin);
}

double medianMicroseconds(std::vector<double> times) {
  std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
  return times[times.size() / 2];
}

void BM_TenThousandReloads(benchmark::State& state) {
  // The data home is kept between runs when TALVORIN_BENCH_DATA_HOME names one.
  std::filesystem::path home;
  const char* given = std::getenv("TALVORIN_BENCH_DATA_HOME");
  if (given != nullptr && given[0] == '/') {
    home = given;
    std::filesystem::create_directories(home);
  } else {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "talvorin-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      state.SkipWithError("no temporary directory");
      return;
    }
    home = pattern;
  }
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  const auto log = WidgetCenter::storePath().string() + "-wal";

  IOSWidgetBridge bridge("group.com.talvorin.Talvorin.widgets");
  std::vector<double> microseconds;
  std::uintmax_t largestLog = 0;
  for (auto _ : state) {
    microseconds.clear();
    for (int call = 0; call < kCalls; ++call) {
      const auto start = std::chrono::steady_clock::now();
      bridge.reloadWidget();
      const auto end = std::chrono::steady_clock::now();
      microseconds.push_back(std::chrono::duration<double, std::micro>(end - start).count());
      std::error_code missing;
      largestLog = std::max<std::uintmax_t>(
          largestLog, std::filesystem::file_size(log, missing) * (missing ? 0 : 1));
    }
  }
  const double firstMean = meanMicroseconds(microseconds.begin(), microseconds.begin() + kCompared);
  const double lastMean = meanMicroseconds(microseconds.end() - kCompared, microseconds.end());
  const double firstMedian =
      medianMicroseconds({microseconds.begin(), microseconds.begin() + kCompared});
  const double lastMedian =
      medianMicroseconds({microseconds.end() - kCompared, microseconds.end()});
  state.counters["first_mean_us"] = firstMean;
  state.counters["last_mean_us"] = lastMean;
  state.counters["largest_log_bytes"] = static_cast<double>(largestLog);
  std::printf(
      "\nper reloadWidget call, first %d: mean %.1f us, median %.1f us\n"
      "per reloadWidget call, last %d: mean %.1f us, median %.1f us\n"
      "last / first: mean %.2f, median %.2f (goal %.1f or less)\n"
      "largest write-ahead log: %ju bytes\n",
      kCompared, firstMean, firstMedian, kCompared, lastMean, lastMedian, lastMean / firstMean,
      lastMedian / firstMedian, kRatioGoal, largestLog);
  if (given == nullptr || given[0] != '/') {
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }
}
BENCHMARK(BM_TenThousandReloads)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
