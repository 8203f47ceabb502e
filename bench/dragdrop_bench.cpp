// The work of one dropped image off the main thread: copying the delivered file into the
// temporary directory and reading the copy's size.
#include <benchmark/benchmark.h>

#include "Talvorin/DroppedImageIntake.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScopedTemporaryDirectory.h"

namespace {

void BM_IntakeOfOneDroppedImage(benchmark::State& state) {
  talvorin::test::ScopedTemporaryDirectory tmp(/*asTMPDIR=*/true);
  const int side = static_cast<int>(state.range(0));
  const auto source = NSURL::fileURLWithPath(
      talvorin::test::writePNG(tmp.path() / "in" / "photo.png", side, side).string());
  for (auto _ : state) {
    auto image = DroppedImageIntake::copyAndMeasure(source);
    benchmark::DoNotOptimize(image);
    if (image.width != side) state.SkipWithError("the copy was not measured");
  }
}
BENCHMARK(BM_IntakeOfOneDroppedImage)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
