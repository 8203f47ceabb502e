/*
 * Tests that staging::removeAbandoned deletes each top-level entry of the temporary directory
 * whose name starts with a staging prefix, with everything under it, and returns how many it
 * removed. Lookalike names and the target of a link are left alone.
 */
#include "platform/foundation/TemporaryStaging.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/foundation/NSFileManager.h"
#include "tests/support/ScopedTemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;

TEST(TemporaryStagingTest, RemovesWhatWorkInProgressLeftAndNothingElse) {
  // The temporary directory lies inside base, so the files below are written through base by paths
  // relative to it.
  talvorin::test::ScopedTemporaryDirectory base(/*asTMPDIR=*/true);
  const fs::path temporary = NSFileManager::defaultManager()->temporaryDirectory()->path();
  const auto outside = base.writeFile("outside.png", "not ours to remove");
  struct Entry {
    std::string name;
    bool staging;
  } entries[] = {
      {std::string(staging::kItemProviderPrefix) + "A1/photo.png", true},
      {std::string(staging::kItemProviderPrefix) + "B2/deeper/photo.png", true},
      {std::string(staging::kPartialCopyPrefix) + "C3", true},
      {"photo.png", false},          // a copy an event named
      {".photo.png", false},         // a copy of a hidden file
      {"partial-photo.png", false},  // a name that only looks alike
      {"photo.png.partial-D4", false},
  };
  for (const auto& entry : entries) {
    fs::create_directories((temporary / entry.name).parent_path());
    base.writeFile(fs::relative(temporary / entry.name, base.path()).string(), "content");
  }
  // A link among the staging goes itself; what it points to stays.
  fs::create_symlink(outside, temporary / (std::string(staging::kPartialCopyPrefix) + "link"));

  // 4 is the two prefixed folders, the prefixed file and the link; the nested files go with their
  // folders and are not counted.
  EXPECT_EQ(staging::removeAbandoned(), 4u);

  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.name);
    // Only the first path component is checked, since that is the entry removal takes or leaves.
    const auto top = temporary / fs::path(entry.name).begin()->string();
    EXPECT_EQ(fs::exists(top), !entry.staging);
  }
  EXPECT_TRUE(fs::exists(outside));
  // A second pass finds nothing left to remove.
  EXPECT_EQ(staging::removeAbandoned(), 0u);
}

}  // namespace
