// The drop path, each measure run beside the floor it is judged against:
// - reading an image's size (UIImage) against decoding the whole image with the same library;
// - the intake of a drop of many photographs, from the drop to the last "onDrop" event, against
//   copying the same files with cp; and, during it, the longest task on the main queue, since the
//   main thread must do no file or image work.
// - the intake of a drop of 500 files, and the longest main-queue task meanwhile; and the making of
//   such a drag's session, which the control socket's drop command does on the main queue;
// - four 1 GiB TIFF files (sparse) dropped at once, and the peak memory of the process meanwhile:
//   measuring reads their headers only and copying moves no data through the process.
// The fixtures are made by the benchmark in a temporary directory of its own, removed at the end.
// After the runs, the ratios are printed under the table.
#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Talvorin/DragDropView.h"
#include "Talvorin/DroppedImageIntake.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNumber.h"
#include "platform/uikit/UIDropSimulator.h"
#include "platform/uikit/UIImage.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScopedTemporaryDirectory.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Everything the benchmark writes lies under this directory, which is also $TMPDIR meanwhile.
const fs::path* gRoot = nullptr;

// Pixels with the detail of a photograph: smooth gradients under a grain of the given strength
// (0 to 255). The grain is what makes a camera's JPEG large and slow to decode; a flat colour
// would make both unrealistically cheap.
GdkPixbuf* newPicture(int width, int height, int grain) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  if (pixbuf == nullptr) throw std::runtime_error("cannot make a picture");
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  std::uint32_t random = 2463534242u;
  for (int y = 0; y < height; ++y) {
    guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const int base[3] = {x * 255 / width, y * 255 / height, (x + y) * 255 / (width + height)};
      for (int channel = 0; channel < 3; ++channel) {
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        const int noise = static_cast<int>(random & 0xff) * grain / 256 - grain / 2;
        row[x * 3 + channel] = static_cast<guchar>(std::clamp(base[channel] + noise, 0, 255));
      }
    }
  }
  return pixbuf;
}

// Saves the picture as a JPEG, with `metadataBytes` of metadata ahead of the pixels when not 0, as
// a camera writes its EXIF block with a thumbnail there (tens of kilobytes); an image's size is
// stated only after it. The metadata is carried as an ICC profile segment, the one kind of
// metadata the library writes; keep it within one segment (64 KB), as the library's writer reads
// past the end of a longer profile.
void saveJPEG(GdkPixbuf* pixbuf, const fs::path& path, int quality, std::size_t metadataBytes = 0) {
  fs::create_directories(path.parent_path());
  GError* error = nullptr;
  const std::string qualityText = std::to_string(quality);
  gboolean saved = FALSE;
  if (metadataBytes > 0) {
    const std::string metadata(metadataBytes, 'm');
    gchar* encoded =
        g_base64_encode(reinterpret_cast<const guchar*>(metadata.data()), metadata.size());
    saved = gdk_pixbuf_save(pixbuf, path.c_str(), "jpeg", &error, "quality", qualityText.c_str(),
                            "icc-profile", encoded, nullptr);
    g_free(encoded);
  } else {
    saved = gdk_pixbuf_save(pixbuf, path.c_str(), "jpeg", &error, "quality", qualityText.c_str(),
                            nullptr);
  }
  g_object_unref(pixbuf);
  if (!saved) {
    const std::string message = error != nullptr ? error->message : "unknown";
    g_clear_error(&error);
    throw std::runtime_error("cannot write " + path.string() + ": " + message);
  }
}

// --- 1. An image's size, against a full decode --------------------------------------------------

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;
constexpr std::size_t kCameraMetadataBytes = 48 * 1024;

const fs::path& photo24Megapixels() {
  static const fs::path path = [] {
    const fs::path made = *gRoot / "probe" / "photo-6000x4000.jpg";
    saveJPEG(newPicture(kPhotoWidth, kPhotoHeight, 32), made, 90, kCameraMetadataBytes);
    return made;
  }();
  return path;
}

void BM_SizeProbeOf24MegapixelJPEG(benchmark::State& state) {
  const fs::path& path = photo24Megapixels();
  for (auto _ : state) {
    const auto image = UIImage::imageWithContentsOfFile(path.string());
    if (!image || image->size().width != kPhotoWidth || image->size().height != kPhotoHeight) {
      state.SkipWithError("the size was not read");
      break;
    }
    benchmark::DoNotOptimize(image);
  }
  state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}
BENCHMARK(BM_SizeProbeOf24MegapixelJPEG)->Unit(benchmark::kMicrosecond);

// Floor: what reading the size would cost if it decoded the pixels.
void BM_FullDecodeOf24MegapixelJPEG(benchmark::State& state) {
  const fs::path& path = photo24Megapixels();
  for (auto _ : state) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    if (pixbuf == nullptr || gdk_pixbuf_get_width(pixbuf) != kPhotoWidth) {
      if (pixbuf != nullptr) g_object_unref(pixbuf);
      state.SkipWithError("the image was not decoded");
      break;
    }
    g_object_unref(pixbuf);
  }
}
BENCHMARK(BM_FullDecodeOf24MegapixelJPEG)->Unit(benchmark::kMillisecond);

// --- 2. The intake of a drop of many photographs, against cp -----------------------------------

constexpr int kDroppedFiles = 100;
constexpr std::uintmax_t kDroppedFileBytes = 5'000'000;

struct DroppedPhotos {
  std::vector<std::string> paths;
  int width = 0;
  int height = 0;
  std::uintmax_t bytes = 0;  // of one file
};

// A JPEG of about 5 MB: the pixel count is found from a small sample's bytes per pixel, then the
// file is copied under as many different names as a drop carries.
const DroppedPhotos& droppedPhotos() {
  static const DroppedPhotos photos = [] {
    constexpr int kGrain = 96;
    constexpr int kQuality = 92;
    const fs::path sample = *gRoot / "drop" / "sample.jpg";
    saveJPEG(newPicture(1000, 750, kGrain), sample, kQuality);
    const double bytesPerPixel = static_cast<double>(fs::file_size(sample)) / (1000.0 * 750.0);
    fs::remove(sample);
    DroppedPhotos made;
    const double pixels = static_cast<double>(kDroppedFileBytes) / bytesPerPixel;
    made.width = static_cast<int>(std::sqrt(pixels * 4.0 / 3.0));
    made.height = made.width * 3 / 4;
    const fs::path first = *gRoot / "drop" / "source" / "IMG_0000.jpg";
    saveJPEG(newPicture(made.width, made.height, kGrain), first, kQuality);
    made.bytes = fs::file_size(first);
    made.paths.push_back(first.string());
    for (int i = 1; i < kDroppedFiles; ++i) {
      std::ostringstream name;
      name << "IMG_" << std::setw(4) << std::setfill('0') << i << ".jpg";
      const fs::path copy = first.parent_path() / name.str();
      fs::copy_file(first, copy);
      made.paths.push_back(copy.string());
    }
    return made;
  }();
  return photos;
}

// Removes everything in a directory, keeping the directory.
void emptyDirectory(const fs::path& directory) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(directory, ignored)) {
    fs::remove_all(entry.path(), ignored);
  }
}

// The longest task that the main queue ran while it was watched, in wall time (which counts the
// time the main thread was preempted, so it grows on a busy machine) and in the main thread's own
// CPU time (the work the task did, which is what must stay small).
class LongestMainQueueTask final : public dispatch::RunLoop::TaskObserver {
 public:
  LongestMainQueueTask() { dispatch::MainQueue::shared().loop().setTaskObserver(this); }
  ~LongestMainQueueTask() override {
    dispatch::MainQueue::shared().loop().setTaskObserver(nullptr);
  }
  LongestMainQueueTask(const LongestMainQueueTask&) = delete;
  LongestMainQueueTask& operator=(const LongestMainQueueTask&) = delete;

  void willRunTask() override { cpuAtStart_ = threadCPUTime(); }
  void didRunTask(std::chrono::steady_clock::duration duration) override {
    longest = std::max(longest, duration);
    longestCPU = std::max(longestCPU, threadCPUTime() - cpuAtStart_);
    ++count;
  }

  std::chrono::steady_clock::duration longest{};
  std::chrono::nanoseconds longestCPU{};
  std::int64_t count = 0;

 private:
  static std::chrono::nanoseconds threadCPUTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
  }

  std::chrono::nanoseconds cpuAtStart_{};
};

// The whole drag is played by UIDropSimulator (can-handle, enter, one update, drop, conclude,
// end, each a main-queue task); the clock runs from the start of the drag to the 100th "onDrop"
// event. The session is made before: it is the dragging side's work, not the drop target's.
// The benchmark's thread is the main thread and serves the main queue meanwhile.
void BM_IntakeOf100DroppedImages(benchmark::State& state) {
  const DroppedPhotos& photos = droppedPhotos();
  const auto session = UIDropSimulator::sessionWithFiles(photos.paths);
  const auto temporary = NSFileManager::defaultManager()->temporaryDirectory();
  if (!session || !temporary) {
    state.SkipWithError("no drop session or no temporary directory");
    return;
  }
  const fs::path copies = temporary->path();
  auto view = DragDropView::init();
  int received = 0;
  bool wrongSize = false;
  view->setOnDrop([&](const std::shared_ptr<NSDictionary>& body) {
    ++received;
    const auto width = std::dynamic_pointer_cast<NSNumber>(body->objectForKey("width"));
    wrongSize = wrongSize || !width || width->doubleValue() != photos.width;
  });
  auto& mainLoop = dispatch::MainQueue::shared().loop();
  // Drops the files and serves the main queue until every event is in and the drag is over.
  const auto dropAndServe = [&] {
    received = 0;
    bool dragEnded = false;
    UIDropSimulator::simulate(view, session, {},
                              [&](UIDropSimulationOutcome) { dragEnded = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while ((received < kDroppedFiles || !dragEnded) &&
           std::chrono::steady_clock::now() < deadline) {
      mainLoop.waitForReadyTask(deadline);
      mainLoop.runReady();
    }
    return received == kDroppedFiles && !wrongSize;
  };
  // One drop first, unwatched and untimed: it loads the image modules and starts the workers.
  if (!dropAndServe()) {
    state.SkipWithError("not every dropped image was reported with its size");
    return;
  }
  LongestMainQueueTask watch;
  for (auto _ : state) {
    state.PauseTiming();
    emptyDirectory(copies);
    state.ResumeTiming();
    if (!dropAndServe()) {
      state.SkipWithError("not every dropped image was reported with its size");
      break;
    }
  }
  emptyDirectory(copies);
  state.SetBytesProcessed(state.iterations() * kDroppedFiles *
                          static_cast<std::int64_t>(photos.bytes));
  state.counters["longest_main_task_ms"] =
      std::chrono::duration<double, std::milli>(watch.longest).count();
  state.counters["longest_main_task_cpu_ms"] =
      std::chrono::duration<double, std::milli>(watch.longestCPU).count();
  state.counters["main_tasks_per_drop"] =
      static_cast<double>(watch.count) /
      static_cast<double>(std::max<std::int64_t>(1, static_cast<std::int64_t>(state.iterations())));
  state.counters["file_MB"] = static_cast<double>(photos.bytes) / 1e6;
}
BENCHMARK(BM_IntakeOf100DroppedImages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Floor: one /bin/cp process, started with posix_spawn, copying the 100 files into an empty
// directory, as a user would copy a selection of photographs.
void BM_CopyOf100ImagesWithCp(benchmark::State& state) {
  const DroppedPhotos& photos = droppedPhotos();
  const fs::path destination = *gRoot / "drop" / "cp-destination";
  std::vector<std::string> arguments{"cp"};
  arguments.insert(arguments.end(), photos.paths.begin(), photos.paths.end());
  arguments.push_back(destination.string());
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ignored;
    fs::remove_all(destination, ignored);
    fs::create_directories(destination);
    state.ResumeTiming();

    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, "/bin/cp", nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("cp failed");
      break;
    }
  }
  std::error_code ignored;
  fs::remove_all(destination, ignored);
  state.SetBytesProcessed(state.iterations() * kDroppedFiles *
                          static_cast<std::int64_t>(photos.bytes));
}
BENCHMARK(BM_CopyOf100ImagesWithCp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// --- 3. A drop of 500 files -------------------------------------------------------------------

constexpr int kManyDroppedFiles = 500;

// 500 small photographs under names of their own (links to one file: the names are what counts).
const std::vector<std::string>& manyDroppedFiles() {
  static const std::vector<std::string> paths = [] {
    const fs::path folder = *gRoot / "many";
    const auto first = talvorin::test::writePNG(folder / "IMG_0000.png", 64, 48);
    std::vector<std::string> made{first.string()};
    for (int i = 1; i < kManyDroppedFiles; ++i) {
      std::ostringstream name;
      name << "IMG_" << std::setw(4) << std::setfill('0') << i << ".png";
      fs::create_hard_link(first, folder / name.str());
      made.push_back((folder / name.str()).string());
    }
    return made;
  }();
  return paths;
}

// Runs the main queue until `done` or a minute has passed.
bool serveMainQueueUntil(const std::function<bool()>& done) {
  auto& mainLoop = dispatch::MainQueue::shared().loop();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    mainLoop.waitForReadyTask(deadline);
    mainLoop.runReady();
  }
  return done();
}

// The drag's session is made before, as in the drop of 100 photographs: it is the dragging side's
// work (its cost is measured on its own below).
void BM_IntakeOf500DroppedFiles(benchmark::State& state) {
  const auto session = UIDropSimulator::sessionWithFiles(manyDroppedFiles());
  const auto temporary = NSFileManager::defaultManager()->temporaryDirectory();
  auto view = DragDropView::init();
  int received = 0;
  view->setOnDrop([&](const std::shared_ptr<NSDictionary>&) { ++received; });
  const auto drag = [&] {
    received = 0;
    bool dragEnded = false;
    UIDropSimulator::simulate(view, session, {},
                              [&](UIDropSimulationOutcome) { dragEnded = true; });
    return serveMainQueueUntil([&] { return received == kManyDroppedFiles && dragEnded; });
  };
  if (!session || !temporary || !drag()) {  // loads the image modules and starts the workers
    state.SkipWithError("not every dropped file was reported");
    return;
  }
  LongestMainQueueTask watch;
  for (auto _ : state) {
    state.PauseTiming();
    emptyDirectory(temporary->path());
    state.ResumeTiming();
    if (!drag()) {
      state.SkipWithError("not every dropped file was reported");
      break;
    }
  }
  emptyDirectory(temporary->path());
  state.counters["longest_main_task_ms"] =
      std::chrono::duration<double, std::milli>(watch.longest).count();
  state.counters["longest_main_task_cpu_ms"] =
      std::chrono::duration<double, std::milli>(watch.longestCPU).count();
}
BENCHMARK(BM_IntakeOf500DroppedFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dragging side's part: a session of 500 files, each offered under the type of its name, as
// the control socket's "drop" request builds it (on the main queue, one task).
void BM_SessionOf500Files(benchmark::State& state) {
  const auto& paths = manyDroppedFiles();
  for (auto _ : state) {
    auto session = UIDropSimulator::sessionWithFiles(paths);
    if (!session) state.SkipWithError("no session");
    benchmark::DoNotOptimize(session);
  }
}
BENCHMARK(BM_SessionOf500Files)->Unit(benchmark::kMillisecond);

// --- 4. Four 1 GiB TIFF files dropped at once: peak memory ---------------------------------------

constexpr int kHugeTIFFs = 4;
constexpr std::uint64_t kHugeTIFFBytes = std::uint64_t{1} << 30;

// The process's resident-memory high-water mark in bytes (VmHWM), and a reset of it.
std::uint64_t peakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}
std::uint64_t residentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}
bool resetPeakResidentBytes() {
  return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
}

void BM_FourConcurrent1GiBTIFFDrops(benchmark::State& state) {
  std::vector<std::string> paths;
  for (int i = 0; i < kHugeTIFFs; ++i) {
    const fs::path path = *gRoot / "tiff" / ("scan-" + std::to_string(i) + ".tiff");
    if (!fs::exists(path)) talvorin::test::writeTIFF(path, 16384, 16384, 6, false, kHugeTIFFBytes);
    paths.push_back(path.string());
  }
  const auto session = UIDropSimulator::sessionWithFiles(paths);
  const auto temporary = NSFileManager::defaultManager()->temporaryDirectory();
  auto view = DragDropView::init();
  int received = 0;
  bool rightSize = true;
  view->setOnDrop([&](const std::shared_ptr<NSDictionary>& body) {
    ++received;
    const auto width = std::dynamic_pointer_cast<NSNumber>(body->objectForKey("width"));
    rightSize = rightSize && width && width->doubleValue() == 16384;
  });
  std::uint64_t growth = 0;
  std::uint64_t highest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (temporary) emptyDirectory(temporary->path());
    const std::uint64_t before = residentBytes();
    if (!resetPeakResidentBytes()) state.SkipWithError("cannot reset the peak of resident memory");
    state.ResumeTiming();
    received = 0;
    bool dragEnded = false;
    UIDropSimulator::simulate(view, session, {},
                              [&](UIDropSimulationOutcome) { dragEnded = true; });
    if (!serveMainQueueUntil([&] { return received == kHugeTIFFs && dragEnded; }) || !rightSize) {
      state.SkipWithError("not every TIFF was reported with its size");
      break;
    }
    const std::uint64_t peak = peakResidentBytes();
    growth = std::max(growth, peak > before ? peak - before : 0);
    highest = std::max(highest, peak);
  }
  if (temporary) emptyDirectory(temporary->path());
  state.counters["peak_rss_growth_MB"] = static_cast<double>(growth) / 1e6;
  state.counters["peak_rss_MB"] = static_cast<double>(highest) / 1e6;
}
BENCHMARK(BM_FourConcurrent1GiBTIFFDrops)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- The work of one dropped image off the main thread ------------------------------------------

void BM_IntakeOfOneDroppedImage(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const fs::path folder = *gRoot / "one" / std::to_string(side);
  const auto source =
      NSURL::fileURLWithPath(talvorin::test::writePNG(folder / "photo.png", side, side).string());
  const auto temporary = NSFileManager::defaultManager()->temporaryDirectory();
  for (auto _ : state) {
    auto image = DroppedImageIntake::copyAndMeasure(source);
    benchmark::DoNotOptimize(image);
    if (image.width != side) state.SkipWithError("the copy was not measured");
  }
  if (temporary) emptyDirectory(temporary->path());
}
BENCHMARK(BM_IntakeOfOneDroppedImage)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);

// --- Ratios against the floors ------------------------------------------------------------------

// The console table, then one line per measure saying how it stands against its floor and goal.
class FloorReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      auto& result = results_[run.run_name.function_name];
      if (result.fromMedian && !median) continue;
      result.fromMedian = median;
      result.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (const auto counter = run.counters.find("longest_main_task_ms");
          counter != run.counters.end()) {
        result.longestMainTaskMs = counter->second.value;
      }
      if (const auto counter = run.counters.find("longest_main_task_cpu_ms");
          counter != run.counters.end()) {
        result.longestMainTaskCPUMs = counter->second.value;
      }
      if (const auto counter = run.counters.find("peak_rss_growth_MB");
          counter != run.counters.end()) {
        result.peakGrowthMB = counter->second.value;
      }
      if (const auto counter = run.counters.find("peak_rss_MB"); counter != run.counters.end()) {
        result.peakMB = counter->second.value;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::ostream& out = GetOutputStream();
    const auto probe = find("BM_SizeProbeOf24MegapixelJPEG");
    const auto decode = find("BM_FullDecodeOf24MegapixelJPEG");
    if (probe && decode) {
      out << "size probe vs full decode of a 24-megapixel JPEG: "
          << fixed(decode->seconds / probe->seconds, 0) << "x faster (goal >= 500x)\n";
    }
    const auto intake = find("BM_IntakeOf100DroppedImages");
    const auto copy = find("BM_CopyOf100ImagesWithCp");
    if (intake && copy) {
      out << "intake of 100 dropped images vs cp: " << fixed(intake->seconds / copy->seconds, 2)
          << "x the time of cp (goal <= 1.3x)\n";
    }
    if (intake && intake->longestMainTaskMs && intake->longestMainTaskCPUMs) {
      out << "longest main-queue task during the intake: " << fixed(*intake->longestMainTaskMs, 3)
          << " ms wall, " << fixed(*intake->longestMainTaskCPUMs, 3)
          << " ms of the main thread's CPU (goal < 2 ms)\n";
    }
    const auto many = find("BM_IntakeOf500DroppedFiles");
    if (many && many->longestMainTaskMs && many->longestMainTaskCPUMs) {
      out << "longest main-queue task during a 500-file drag: "
          << fixed(*many->longestMainTaskMs, 3) << " ms wall, "
          << fixed(*many->longestMainTaskCPUMs, 3)
          << " ms of the main thread's CPU (goal < 2 ms)\n";
    }
    const auto tiffs = find("BM_FourConcurrent1GiBTIFFDrops");
    if (tiffs && tiffs->peakGrowthMB && tiffs->peakMB) {
      out << "four 1 GiB TIFF drops at once: peak resident memory " << fixed(*tiffs->peakMB, 1)
          << " MB for the whole process, " << fixed(*tiffs->peakGrowthMB, 1)
          << " MB above its resident memory before the drop (bound: 32 MB above)\n";
    }
    out.flush();
  }

 private:
  struct Result {
    double seconds = 0;
    bool fromMedian = false;
    std::optional<double> longestMainTaskMs;
    std::optional<double> longestMainTaskCPUMs;
    std::optional<double> peakGrowthMB;
    std::optional<double> peakMB;
  };

  std::optional<Result> find(const std::string& name) const {
    const auto found = results_.find(name);
    if (found == results_.end() || found->second.seconds <= 0) return std::nullopt;
    return found->second;
  }

  static std::string fixed(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
  }

  std::map<std::string, Result> results_;
};

}  // namespace

int main(int argc, char** argv) {
  // Made before any thread starts, since it sets $TMPDIR; removed, with every fixture and copy,
  // when main returns.
  talvorin::test::ScopedTemporaryDirectory root(/*asTMPDIR=*/true);
  gRoot = &root.path();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FloorReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  gRoot = nullptr;
  return 0;
}
