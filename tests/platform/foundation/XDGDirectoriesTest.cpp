/*
 * Tests xdg::runtimeDirectory. XDG_RUNTIME_DIR is taken only when it is an absolute path to an
 * existing directory, not a link, that only its owner may enter. Otherwise the cache directory
 * from XDG_CACHE_HOME, or HOME/.cache, is used, unless others may write to it, in which case there
 * is no runtime directory.
 */
#include "platform/foundation/XDGDirectories.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/ScopedTemporaryDirectory.h"

namespace {

using talvorin::test::ScopedEnvironmentVariable;
using talvorin::test::ScopedTemporaryDirectory;
namespace fs = std::filesystem;

// The mode is set after creation because create_directories applies the process umask;
// fs::permissions then replaces the bits exactly.
fs::path makeDirectory(const fs::path& path, fs::perms permissions) {
  fs::create_directories(path);
  fs::permissions(path, permissions);
  return path;
}

TEST(XDGDirectoriesTest, TheRuntimeDirectoryFallsBackToTheUsersCacheDirectory) {
  ScopedTemporaryDirectory scratch;
  const fs::path privateRuntime = makeDirectory(scratch.path() / "runtime", fs::perms::owner_all);
  // Mode 0755: others may enter but not write.
  const fs::path openRuntime =
      makeDirectory(scratch.path() / "open-runtime",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec);
  // A link to the private directory is still refused, so the check looks at the path itself rather
  // than at what it points to.
  fs::create_directory_symlink(privateRuntime, scratch.path() / "linked-runtime");
  const fs::path cache = scratch.path() / "home" / "cache";
  struct Case {
    const char* name;
    std::optional<std::string> runtime;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"a private runtime directory", privateRuntime.string(), privateRuntime},
      {"no runtime directory", std::nullopt, cache},
      {"a relative runtime directory", "runtime", cache},
      {"a runtime directory others may enter", openRuntime.string(), cache},
      {"a link to a runtime directory", (scratch.path() / "linked-runtime").string(), cache},
      {"a runtime directory that is missing", (scratch.path() / "missing").string(), cache},
  };
  // Set once for all cases; the cache directory does not exist yet, so the first case that falls
  // back to it has to create it.
  ScopedEnvironmentVariable cacheHome("XDG_CACHE_HOME", cache.string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty optional unsets the variable for that case.
    ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(xdg::runtimeDirectory(), c.expected);
  }
  // The cache directory was made for the purpose, closed to others.
  struct stat info {};
  ASSERT_EQ(::stat(cache.c_str(), &info), 0);
  // Masking with 0777 keeps only the permission bits of st_mode.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(XDGDirectoriesTest, ACacheDirectoryOthersMayWriteToIsNoRuntimeDirectory) {
  ScopedTemporaryDirectory scratch;
  ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
  // Mode 0777, writable by others.
  const fs::path shared = makeDirectory(scratch.path() / "shared", fs::perms::all);
  const fs::path readable =
      makeDirectory(scratch.path() / "readable",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec);
  {
    ScopedEnvironmentVariable cacheHome("XDG_CACHE_HOME", shared.string());
    EXPECT_EQ(xdg::runtimeDirectory(), std::nullopt);
  }
  {
    ScopedEnvironmentVariable cacheHome("XDG_CACHE_HOME", readable.string());
    // Being readable by others is accepted; only write access disqualifies the cache directory.
    EXPECT_EQ(xdg::runtimeDirectory(), readable);
  }
  {
    ScopedEnvironmentVariable cacheHome("XDG_CACHE_HOME", std::nullopt);
    ScopedEnvironmentVariable home("HOME", (scratch.path() / "user").string());
    // With XDG_CACHE_HOME unset, the cache directory is ".cache" under HOME.
    EXPECT_EQ(xdg::runtimeDirectory(), scratch.path() / "user" / ".cache");
  }
}

}  // namespace
