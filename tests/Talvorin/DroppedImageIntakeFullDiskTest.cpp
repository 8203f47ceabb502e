// Drops onto a temporary directory whose disk is full: every failed copy is reported at the
// fallback size under its own URI, that URI never shows an earlier file, and nothing half-written
// stays behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Talvorin/DragDropView.h"
#include "Talvorin/DroppedImageIntake.h"
#include "platform/dispatch/ConcurrentQueue.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/UIDropInteraction.h"
#include "platform/uikit/UIDropSimulator.h"
#include "tests/Talvorin/DropEventRecorder.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/ScopedTemporaryDirectory.h"
#include "tests/support/ScopedTmpfs.h"
#include "tests/support/TaskEnvironment.h"

namespace {

namespace fs = std::filesystem;
using talvorin::test::DropEventRecorder;
using ::testing::IsEmpty;

constexpr std::size_t kDiskBytes = 1024 * 1024;
constexpr std::size_t kLargeImagePadding = 100 * 1024;

// Fills the disk, then frees `leave` bytes, so that a copy larger than that fails partway.
void fillDiskLeaving(const fs::path& filler, std::size_t leave) {
  {
    std::ofstream out(filler, std::ios::binary);
    const std::string block(4096, 'f');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
  }
  const auto size = fs::file_size(filler);
  fs::resize_file(filler, size > leave ? size - leave : 0);
}

// A real PNG of the given size followed by padding, so its copy needs that much room.
fs::path writePaddedPNG(const fs::path& path, int width, int height, std::size_t padding) {
  talvorin::test::writePNG(path, width, height);
  std::ofstream(path, std::ios::binary | std::ios::app) << std::string(padding, '\0');
  return path;
}

class DroppedImageIntakeFullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!disk.mounted()) GTEST_SKIP() << "no small disk to fill: " << disk.whyNot();
    view->setOnDrop(recorder.callbackFor("onDrop"));
  }

  fs::path temporaryDirectory() const {
    return fs::path(NSFileManager::defaultManager()->temporaryDirectory()->path())
        .lexically_normal()
        .parent_path();
  }
  // Drops the files as the platform delivers them and waits until every load is through.
  void dropFiles(const std::vector<fs::path>& files, std::size_t expectedEvents) {
    std::vector<std::string> paths;
    for (const auto& file : files) paths.push_back(file.string());
    auto session = UIDropSimulator::sessionWithFiles(paths);
    ASSERT_NE(session, nullptr);
    auto interaction = std::dynamic_pointer_cast<UIDropInteraction>(view->interactions().at(0));
    view->performDrop(*interaction, *session);
    ASSERT_TRUE(env.runUntil([&] {
      return recorder.events.size() >= expectedEvents &&
             dispatch::ConcurrentQueue::global().pendingCount() == 0;
    }));
    env.runUntilIdle();
  }
  static fs::path fileOf(const DropEventRecorder::Event& event) {
    auto uri = NSURL::URLWithString(DropEventRecorder::text(event, "uri"));
    return uri ? fs::path(uri->path()) : fs::path();
  }
  std::vector<std::string> namesInTemporaryDirectory() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temporaryDirectory())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // The sources lie on the same small disk, so the item provider stages them by a link, which
  // takes no room: only the intake's own copies meet the full disk.
  talvorin::test::ScopedTemporaryDirectory tmp;
  talvorin::test::ScopedTmpfs disk{tmp.path() / "disk", kDiskBytes};
  talvorin::test::ScopedEnvironmentVariable tmpdir{"TMPDIR", (tmp.path() / "disk").string()};
  talvorin::test::TaskEnvironment env;
  DropEventRecorder recorder;
  std::shared_ptr<DragDropView> view = DragDropView::init();
};

TEST_F(DroppedImageIntakeFullDiskTest, FailedCopiesReportTheFallbackAndLeaveNothingBehind) {
  const fs::path in = disk.path() / "in";
  const auto small = talvorin::test::writePNG(in / "photo.png", 3, 2);
  const auto large = writePaddedPNG(in / "big" / "photo.png", 7, 5, kLargeImagePadding);
  dropFiles({small}, 1);
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(DropEventRecorder::number(recorder.events[0], "width"), 3);
  const fs::path earlierCopy = fileOf(recorder.events[0]);
  ASSERT_TRUE(fs::exists(earlierCopy));

  // Room for part of the large copy only: it fails partway with the disk full.
  fillDiskLeaving(disk.path() / "filler", kLargeImagePadding / 2);
  recorder.events.clear();
  dropFiles({large}, 1);
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(fileOf(recorder.events[0]), earlierCopy);  // the same URI
  EXPECT_EQ(DropEventRecorder::number(recorder.events[0], "width"), 300);
  EXPECT_EQ(DropEventRecorder::number(recorder.events[0], "height"), 200);
  EXPECT_FALSE(fs::exists(earlierCopy)) << "the URI must not show the earlier image";

  // Five more drops on the full disk, each under a name of its own.
  recorder.events.clear();
  for (int i = 0; i < 5; ++i) {
    const auto again = in / ("again-" + std::to_string(i) + ".png");
    fs::create_hard_link(large, again);
    dropFiles({again}, static_cast<std::size_t>(i) + 1);
  }
  ASSERT_EQ(recorder.events.size(), 5u);
  for (const auto& event : recorder.events) {
    SCOPED_TRACE(DropEventRecorder::text(event, "uri"));
    EXPECT_EQ(DropEventRecorder::number(event, "width"), 300);
    EXPECT_EQ(DropEventRecorder::number(event, "height"), 200);
    EXPECT_FALSE(fs::exists(fileOf(event)));
  }
  EXPECT_THAT(namesInTemporaryDirectory(), IsEmpty());
}

}  // namespace
