/*
 * Checks the file manager against a real file system: the per-user temporary directory, copying,
 * removing, testing for existence and creating directories. Every test gets a fresh scoped
 * directory from the fixture, made with asTMPDIR set, and the first test expects the temporary
 * directory to appear directly inside it. Paths become file URLs through the url helper, and
 * permissions are read back with modeOf. Each expectation is therefore about what ends up on disk,
 * not only about the returned flag and error.
 */
#include "platform/foundation/NSFileManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/FoundationErrors.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScopedTemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;
using talvorin::test::ScopedTemporaryDirectory;

using talvorin::test::readFile;

// Paths here are always absolute under the scoped directory, since fileURLWithPath answers nullptr
// for an empty or relative path.
std::shared_ptr<NSURL> url(const fs::path& path) { return NSURL::fileURLWithPath(path.string()); }

// Uses lstat, so for a link it reports the link's own mode, not its target's. The 07777 mask drops
// the file-type bits and keeps the permission, setuid, setgid and sticky bits, so an owner-only
// directory reads back as 0700.
mode_t modeOf(const fs::path& path) {
  struct stat info {};
  // EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
  // void; if lstat fails, the zeroed struct makes the answer 0.
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class NSFileManagerTest : public ::testing::Test {
 protected:
  ScopedTemporaryDirectory tmp{/*asTMPDIR=*/true};
  std::shared_ptr<NSFileManager> manager = NSFileManager::defaultManager();
};

TEST_F(NSFileManagerTest, TemporaryDirectoryIsAPrivateDirectoryOfThisUserUnderTMPDIR) {
  auto directory = manager->temporaryDirectory();
  ASSERT_NE(directory, nullptr);
  EXPECT_EQ(directory->absoluteString().back(), '/');
  // The directory's URL ends in '/', which fs::path keeps as an empty last component. parent_path
  // strips only that, so "a/b/" gives "a/b" and path is the directory itself.
  const fs::path path = fs::path(directory->path()).parent_path();
  EXPECT_EQ(path.parent_path(), tmp.path());
  // The directory's name must contain the numeric user id, so users sharing TMPDIR get different
  // directories.
  EXPECT_NE(path.filename().string().find(std::to_string(getuid())), std::string::npos);
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(modeOf(path), 0700u);
  // A second call answers the same directory rather than making a new one.
  EXPECT_EQ(manager->temporaryDirectory()->absoluteString(), directory->absoluteString());
}

TEST_F(NSFileManagerTest, TemporaryDirectoryAvoidsAUsualDirectoryThatOthersCouldUse) {
  // The first call has just made the usual directory; it is removed so each case can put something
  // else in its place.
  const fs::path usual = fs::path(manager->temporaryDirectory()->path()).parent_path();
  fs::remove(usual);
  struct Case {
    const char* name;
    void (*prepare)(const fs::path& usual, const fs::path& elsewhere);
  };
  const Case cases[] = {
      {"open to others",
       [](const fs::path& u, const fs::path&) {
         fs::create_directory(u);
         // fs::permissions sets the bits exactly as given, with no umask applied, so the directory
         // really ends up at 0777.
         fs::permissions(u, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
       }},
      {"a link to another directory",
       [](const fs::path& u, const fs::path& elsewhere) {
         fs::create_directory(elsewhere);
         // The usual path becomes a link; the chosen directory must be neither the link nor its
         // target.
         fs::create_directory_symlink(elsewhere, u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path elsewhere = tmp.path() / "elsewhere";
    c.prepare(usual, elsewhere);
    auto directory = manager->temporaryDirectory();
    ASSERT_NE(directory, nullptr);
    const fs::path chosen = fs::path(directory->path()).parent_path();
    EXPECT_NE(chosen, usual);
    EXPECT_NE(chosen, elsewhere);
    EXPECT_EQ(modeOf(chosen), 0700u);
    // fs::remove deletes the directory or the link itself, never the link's target. remove_all on
    // elsewhere clears the target, so the next case starts with nothing at either path.
    fs::remove(usual);
    fs::remove_all(elsewhere);
  }
}

TEST_F(NSFileManagerTest, CopiesAFileWithItsContentAndPermissions) {
  const auto source = tmp.writeFile("in/photo.png", "pixels");
  // The mode 0640 must come back on the destination, showing that the copy carries the source's
  // permission bits.
  fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const auto destination = tmp.path() / "photo copy.png";
  // The error starts out holding a made-up domain, so a success that wrote into it would show as a
  // changed domain.
  auto error = NSError::make("untouched", 0, "");
  EXPECT_TRUE(manager->copyItemAtURL(url(source), url(destination), &error));
  EXPECT_EQ(error->domain(), "untouched");
  EXPECT_EQ(readFile(destination), "pixels");
  EXPECT_EQ(modeOf(destination), 0640u);
  EXPECT_EQ(readFile(source), "pixels");
}

TEST_F(NSFileManagerTest, CopyFailuresReportTheirCodeAndWriteNothing) {
  const auto source = tmp.writeFile("photo.png", "new");
  const auto existing = tmp.writeFile("existing.png", "old");
  const auto target = tmp.path() / "target.png";
  // dangling.png points at target.png, which does not exist. A copy that followed the link would
  // create target.png, which the check after the loop rules out.
  fs::create_symlink(target, tmp.path() / "dangling.png");
  fs::create_directory(tmp.path() / "folder");
  struct Case {
    const char* name;
    fs::path from;
    fs::path to;
    long code;
  };
  const Case cases[] = {
      {"destination exists", source, existing, NSFileWriteFileExistsError},
      {"a link lies at the destination", source, tmp.path() / "dangling.png",
       NSFileWriteFileExistsError},
      {"source missing", tmp.path() / "missing.png", tmp.path() / "out.png",
       NSFileReadNoSuchFileError},
      {"destination folder missing", source, tmp.path() / "no" / "out.png",
       NSFileWriteUnknownError},
      {"source is a folder", tmp.path() / "folder", tmp.path() / "folder2",
       NSFileWriteUnknownError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<NSError> error;
    EXPECT_FALSE(manager->copyItemAtURL(url(c.from), url(c.to), &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), NSCocoaErrorDomain);
    EXPECT_EQ(error->code(), c.code);
    EXPECT_FALSE(error->localizedDescription().empty());
    // Each case runs a second time with no error out-parameter; it must still fail, and nothing is
    // written through nullptr.
    EXPECT_FALSE(manager->copyItemAtURL(url(c.from), url(c.to), nullptr));
  }
  // After all the failures, the existing file still holds its old content, and neither the link's
  // target nor the copied folder has appeared.
  EXPECT_EQ(readFile(existing), "old");
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(tmp.path() / "folder2"));
}

TEST_F(NSFileManagerTest, RemovesFilesFoldersAndLinksButNotWhatALinkPointsTo) {
  const auto file = tmp.writeFile("a.png", "x");
  tmp.writeFile("tree/inner/b.png", "y");
  const auto kept = tmp.writeFile("kept.png", "z");
  fs::create_symlink(kept, tmp.path() / "link.png");
  // A single file, a whole tree and a link are removed in turn; each must succeed with no error
  // set.
  for (const char* name : {"a.png", "tree", "link.png"}) {
    SCOPED_TRACE(name);
    std::shared_ptr<NSError> error;
    EXPECT_TRUE(manager->removeItemAtURL(url(tmp.path() / name), &error));
    EXPECT_EQ(error, nullptr);
    // symlink_status does not follow links, so a link left behind would count as existing even
    // though its target is still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.path() / name)));
  }
  EXPECT_EQ(readFile(kept), "z");

  std::shared_ptr<NSError> error;
  // The file was removed in the loop, so removing it again must report NSFileNoSuchFileError.
  EXPECT_FALSE(manager->removeItemAtURL(url(file), &error));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), NSFileNoSuchFileError);
  // A null URL with no error out-parameter is refused without crashing.
  EXPECT_FALSE(manager->removeItemAtURL(nullptr, nullptr));
}

// Bytes of the disk the file takes, holes not counted.
std::uintmax_t allocatedBytes(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  // st_blocks counts 512-byte units whatever the file system's block size. A 1 GiB file holding
  // two short strings therefore reads back as a few kilobytes.
  return static_cast<std::uintmax_t>(info.st_blocks) * 512;
}

TEST_F(NSFileManagerTest, ACopyOfASparseFileKeepsItsHoles) {
  // 1 << 30 bytes, so a copy that wrote the holes out would exceed the allowed slack many times
  // over.
  constexpr std::uintmax_t kSize = std::uintmax_t{1} << 30;
  const auto source = tmp.path() / "sparse.bin";
  {
    std::ofstream out(source, std::ios::binary);
    out << "head";
    // Seeking past the end and then writing leaves a hole between the two strings.
    out.seekp(static_cast<std::streamoff>(kSize / 2));
    out << "middle";
  }
  fs::resize_file(source, kSize);  // and a hole at the end
  const auto destination = tmp.path() / "copy.bin";
  std::shared_ptr<NSError> error;
  // The streamed message is evaluated only when the assertion fails, which is when error has been
  // set.
  ASSERT_TRUE(manager->copyItemAtURL(url(source), url(destination), &error))
      << error->localizedDescription();
  EXPECT_EQ(fs::file_size(destination), kSize);
  // The copy may take at most 64 KiB more of the disk than the source.
  EXPECT_LE(allocatedBytes(destination), allocatedBytes(source) + 64 * 1024);
  std::ifstream in(destination, std::ios::binary);
  std::string head(4, '\0');
  std::string middle(6, '\0');
  in.read(head.data(), 4);
  in.seekg(static_cast<std::streamoff>(kSize / 2));
  in.read(middle.data(), 6);
  EXPECT_EQ(head, "head");
  EXPECT_EQ(middle, "middle");
}

TEST_F(NSFileManagerTest, FileExistsFollowsLinks) {
  const auto file = tmp.writeFile("a.png", "x");
  fs::create_symlink(file, tmp.path() / "good-link");
  // bad-link points at a path that is never created, so the answer must be false even though the
  // link itself exists.
  fs::create_symlink(tmp.path() / "missing", tmp.path() / "bad-link");
  struct Case {
    fs::path path;
    bool exists;
  };
  const Case cases[] = {
      {file, true},
      {tmp.path(), true},
      {tmp.path() / "good-link", true},
      {tmp.path() / "bad-link", false},
      {tmp.path() / "missing", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Links are followed, and an empty path answers false.
    EXPECT_EQ(manager->fileExistsAtPath(c.path.string()), c.exists);
  }
}

TEST_F(NSFileManagerTest, CreatesDirectoriesWithOrWithoutTheirParents) {
  std::shared_ptr<NSError> error;
  // Without intermediate directories, the missing parent a makes the call fail with
  // NSFileNoSuchFileError.
  EXPECT_FALSE(manager->createDirectoryAtURL(url(tmp.path() / "a" / "b"), false, &error));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), NSFileNoSuchFileError);

  EXPECT_TRUE(manager->createDirectoryAtURL(url(tmp.path() / "a" / "b"), true, nullptr));
  // New directories are owner-only, 0700.
  EXPECT_EQ(modeOf(tmp.path() / "a" / "b"), 0700u);
  // Asking again for an existing directory, with intermediates, succeeds.
  EXPECT_TRUE(manager->createDirectoryAtURL(url(tmp.path() / "a" / "b"), true, nullptr));

  // Cleared so the check below sees only the error of the next call.
  error.reset();
  // Without intermediates, an existing directory is an error: NSFileWriteFileExistsError.
  EXPECT_FALSE(manager->createDirectoryAtURL(url(tmp.path() / "a" / "b"), false, &error));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), NSFileWriteFileExistsError);
}

}  // namespace
