/*
 * Checks the suite-based preferences store, kept in an SQLite file under a scoped data home. It
 * covers where the store lives, that text values round-trip exactly, and that writes and removals
 * are seen across objects, threads and processes. It also covers which suite names are refused,
 * and how a store that is a link, a special file, damaged or not a database is handled. Each test
 * gets an empty data home from ScopedDataHome, so no test sees another's store. Many checks read
 * through a fresh object, so they cover what reached the file, not only what one object remembers.
 */
#include "platform/foundation/NSUserDefaults.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "platform/foundation/Console.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/SQLiteDatabase.h"
#include "platform/foundation/SQLiteStatement.h"
#include "tests/support/FailingStoreWrites.h"
#include "tests/support/ScopedDataHome.h"

namespace {

constexpr const char* kSuite = "group.com.talvorin.Talvorin.widgets";

std::string text(const std::shared_ptr<NSString>& value) {
  return value ? value->value() : "<none>";
}

class NSUserDefaultsTest : public ::testing::Test {
 protected:
  // Dereferences the optional path, so only valid suite names may be asked for here.
  std::filesystem::path storePath() const { return *NSUserDefaults::storePathForSuiteName(kSuite); }
  std::filesystem::path containerPath() const { return storePath().parent_path(); }

  talvorin::test::ScopedDataHome dataHome;
};

TEST_F(NSUserDefaultsTest, KeepsTheStoreInThePrivateContainerOfTheSuite) {
  // The store is preferences.sqlite inside group-containers/<suite> of the data home.
  EXPECT_EQ(storePath(), dataHome.path() / "group-containers" / kSuite / "preferences.sqlite");
  ASSERT_NE(NSUserDefaults::initWithSuiteName(kSuite), nullptr);
  // Opening the suite creates the file.
  EXPECT_TRUE(std::filesystem::is_regular_file(storePath()));
  auto permissions = std::filesystem::status(containerPath()).permissions();
  // Masking with perms::all keeps only the nine permission bits, which must be rwx for the owner
  // alone.
  EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

TEST_F(NSUserDefaultsTest, TextValuesComeBackExactlyFromTheSameAndAFreshObject) {
  // The values cover empty text, blanks, JSON and broken JSON, a line break, multibyte characters,
  // an embedded NUL and sizes of 1 MiB and 10 MiB. The NUL value passes its length, 12, because
  // the constructor taking only a C string would stop at the NUL.
  const std::string values[] = {
      "",
      "plain",
      "  leading and trailing blanks \t",
      R"({"title":"Hello","items":[1,2,3]})",
      "not json {",
      "two\nlines",
      "ünïcödé ✓ 🔗",
      std::string("embedded\0nul", 12),
      std::string(1 << 20, 'x'),
      std::string(10 << 20, 'y'),
  };
  for (const auto& value : values) {
    SCOPED_TRACE(value.substr(0, 40));
    auto writer = NSUserDefaults::initWithSuiteName(kSuite);
    ASSERT_NE(writer, nullptr);
    writer->setObject(NSString::make(value), "widget_payload");
    EXPECT_TRUE(writer->synchronize());
    // The writer may answer from its own copy; the reader, a fresh object, shows that the value
    // reached the file.
    EXPECT_EQ(text(writer->stringForKey("widget_payload")), value);

    auto reader = NSUserDefaults::initWithSuiteName(kSuite);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(text(reader->stringForKey("widget_payload")), value);
    // objectForKey must hand back an NSString for a text value.
    auto object = std::dynamic_pointer_cast<NSString>(reader->objectForKey("widget_payload"));
    EXPECT_EQ(text(object), value);
  }
}

TEST_F(NSUserDefaultsTest, ReplacesAndRemovesValuesAcrossReopening) {
  {
    auto store = NSUserDefaults::initWithSuiteName(kSuite);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->stringForKey("key"), nullptr);
    store->setObject(NSString::make("first"), "key");
    store->setObject(NSString::make("other"), "other key");
    // The second write to key replaces the first.
    store->setObject(NSString::make("second"), "key");
    EXPECT_TRUE(store->synchronize());
  }
  {
    auto store = NSUserDefaults::initWithSuiteName(kSuite);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(text(store->stringForKey("key")), "second");
    EXPECT_EQ(text(store->stringForKey("other key")), "other");
    store->setObject(NSNumber::numberWithBool(true), "key");  // not text: ignored
    // Setting nullptr removes the key.
    store->setObject(nullptr, "other key");
    EXPECT_TRUE(store->synchronize());
  }
  auto store = NSUserDefaults::initWithSuiteName(kSuite);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(text(store->stringForKey("key")), "second");
  EXPECT_EQ(store->stringForKey("other key"), nullptr);
  store->removeObjectForKey("key");
  // A new object sees the removal without any synchronize.
  EXPECT_EQ(NSUserDefaults::initWithSuiteName(kSuite)->stringForKey("key"), nullptr);
}

TEST_F(NSUserDefaultsTest, SuitesAreSeparate) {
  auto widgets = NSUserDefaults::initWithSuiteName(kSuite);
  auto other = NSUserDefaults::initWithSuiteName("group.com.example.other");
  ASSERT_NE(widgets, nullptr);
  ASSERT_NE(other, nullptr);
  widgets->setObject(NSString::make("mine"), "key");
  // A key set in one suite is absent from another, even before synchronize.
  EXPECT_EQ(other->stringForKey("key"), nullptr);
}

TEST_F(NSUserDefaultsTest, TwoOpenObjectsSeeEachOthersWritesAtOnce) {
  auto first = NSUserDefaults::initWithSuiteName(kSuite);
  auto second = NSUserDefaults::initWithSuiteName(kSuite);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->setObject(NSString::make("from first"), "key");
  // Neither object calls synchronize, yet each reads the other's write at once.
  EXPECT_EQ(text(second->stringForKey("key")), "from first");
  second->setObject(NSString::make("from second"), "key");
  EXPECT_EQ(text(first->stringForKey("key")), "from second");
}

TEST_F(NSUserDefaultsTest, WritersOnSeveralThreadsAllSucceed) {
  constexpr int kWrites = 25;
  auto shared = NSUserDefaults::initWithSuiteName(kSuite);
  ASSERT_NE(shared, nullptr);
  auto write = [](NSUserDefaults& store, const std::string& key, bool& allStored) {
    for (int i = 0; i < kWrites; ++i) {
      store.setObject(NSString::make(std::to_string(i)), key);
      // synchronize comes first, so it runs on every pass even after a failure; with allStored
      // first, && would skip it.
      allStored = store.synchronize() && allStored;
    }
  };
  // Two connections contend for the file's write lock; two threads share one object's lock.
  bool ownStored = true;
  bool sharedStoredA = true;
  bool sharedStoredB = true;
  // This thread opens its own object, so its connection contends with the shared one. A store that
  // cannot be opened counts as a failure.
  std::thread own([&] {
    auto store = NSUserDefaults::initWithSuiteName(kSuite);
    if (store) write(*store, "own", ownStored);
    ownStored = ownStored && store != nullptr;
  });
  std::thread sharedA([&] { write(*shared, "a", sharedStoredA); });
  std::thread sharedB([&] { write(*shared, "b", sharedStoredB); });
  own.join();
  sharedA.join();
  sharedB.join();
  EXPECT_TRUE(ownStored);
  EXPECT_TRUE(sharedStoredA);
  EXPECT_TRUE(sharedStoredB);
  auto reader = NSUserDefaults::initWithSuiteName(kSuite);
  for (const char* key : {"own", "a", "b"}) {
    // Each key ends with its last write, 24.
    EXPECT_EQ(text(reader->stringForKey(key)), std::to_string(kWrites - 1)) << key;
  }
}

TEST_F(NSUserDefaultsTest, RefusesNamesThatAreNotSuiteNames) {
  // Refused: empty and dot names, anything with a slash, a leading dot or dash, blanks, a NUL or
  // non-ASCII characters, NSGlobalDomain and one other fixed name, and 256 characters.
  const std::string refused[] = {
      "",
      ".",
      "..",
      "../escape",
      "group.x/../../escape",
      "a/b",
      "/absolute",
      ".hidden",
      "-option",
      "with space",
      "tab\t",
      std::string("nul\0byte", 8),
      "ünïcode",
      "NSGlobalDomain",
      "com.talvorin.Talvorin",
      std::string(256, 'a'),
  };
  for (const auto& name : refused) {
    SCOPED_TRACE(name);
    EXPECT_EQ(NSUserDefaults::initWithSuiteName(name), nullptr);
    EXPECT_EQ(NSUserDefaults::storePathForSuiteName(name), std::nullopt);
  }
  // A refused name must not leave even a directory behind.
  EXPECT_TRUE(std::filesystem::is_empty(dataHome.path())) << "nothing created for a bad name";

  // Consecutive dots inside a name are allowed, and 255 characters is the longest name accepted.
  const std::string accepted[] = {kSuite, "a", "A-b_c.9", "group..double", std::string(255, 'a')};
  for (const auto& name : accepted) {
    SCOPED_TRACE(name);
    auto store = NSUserDefaults::initWithSuiteName(name);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->suiteName(), name);
  }
}

TEST_F(NSUserDefaultsTest, AnswersNoneWhenTheStoreCannotBeOpened) {
  const auto elsewhere = dataHome.path() / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  // The container's parent must exist so each case can put a link, file or directory at the
  // container path itself.
  std::filesystem::create_directories(containerPath().parent_path());

  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char* reason;
  };
  const Case cases[] = {
      {"the container is a link to another directory",
       [&] { std::filesystem::create_directory_symlink(elsewhere, containerPath()); },
       "it is a symbolic link"},
      {"the container is a file", [&] { std::ofstream(containerPath()) << "x"; },
       "it is not a directory"},
      {"the store is a link",
       [&] {
         std::filesystem::create_directory(containerPath());
         // The container is made owner-only so that it passes, and the failure then names the
         // store or its log.
         std::filesystem::permissions(containerPath(), std::filesystem::perms::owner_all);
         std::ofstream(elsewhere / "target.sqlite");
         std::filesystem::create_symlink(elsewhere / "target.sqlite", storePath());
       },
       "preferences.sqlite: it is a symbolic link"},
      {"the store is a directory",
       [&] {
         std::filesystem::create_directory(containerPath());
         std::filesystem::permissions(containerPath(), std::filesystem::perms::owner_all);
         std::filesystem::create_directory(storePath());
       },
       "preferences.sqlite: not a regular file"},
      {"the store is a FIFO",
       [&] {
         std::filesystem::create_directory(containerPath());
         std::filesystem::permissions(containerPath(), std::filesystem::perms::owner_all);
         ASSERT_EQ(mkfifo(storePath().c_str(), 0600), 0);
       },
       "preferences.sqlite: not a regular file"},
      {"the store's log is a FIFO",
       [&] {
         std::filesystem::create_directory(containerPath());
         std::filesystem::permissions(containerPath(), std::filesystem::perms::owner_all);
         // The -wal file is SQLite's write-ahead log beside the store; it is checked like the
         // store itself.
         ASSERT_EQ(mkfifo((storePath().string() + "-wal").c_str(), 0600), 0);
       },
       "preferences.sqlite-wal: not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no container at all.
    std::filesystem::remove_all(containerPath());
    c.prepare();
    console::Capture console;
    EXPECT_EQ(NSUserDefaults::initWithSuiteName(kSuite), nullptr);
    // The one line says which suite and why.
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_THAT(console.lines()[0].text,
                ::testing::HasSubstr(std::string("NSUserDefaults: cannot open the suite ") +
                                     kSuite + ": "));
    // openSuite returns the reason as a value, and the console line must end with that same text.
    auto opened = NSUserDefaults::openSuite(kSuite);
    ASSERT_FALSE(opened.ok());
    EXPECT_THAT(console.lines()[0].text, ::testing::EndsWith(opened.reason()));
    EXPECT_THAT(opened.reason(), ::testing::HasSubstr(c.reason));
  }
  // elsewhere may hold only the empty target.sqlite the test made, so nothing was written through
  // the link.
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere) ||
              std::filesystem::file_size(elsewhere / "target.sqlite") == 0)
      << "nothing was written through a link";
}

TEST_F(NSUserDefaultsTest, ADamagedStoreIsRefusedOrReadNeverCrashesAndIsNotOverwrittenBlindly) {
  {
    auto store = NSUserDefaults::initWithSuiteName(kSuite);
    ASSERT_NE(store, nullptr);
    // 20000 bytes make the file larger than 4096 bytes, which the check below needs so that there
    // are bytes past the first page to damage.
    store->setObject(NSString::make(std::string(20000, 'p')), "widget_payload");
    ASSERT_TRUE(store->synchronize());
  }
  // Everything into the database file itself, as after a clean shutdown.
  {
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().c_str(), &database), SQLITE_OK);
    // TRUNCATE copies the log into the database file and empties the log, so the bytes read below
    // are the whole store.
    sqlite3_exec(database, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(database);
  }
  // A damaged copy takes the store's place: garbage over every page after the first.
  std::string bytes;
  {
    std::ifstream in(storePath(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 4096u);
  // Every byte from offset 4096 on becomes 0x5a.
  std::fill(bytes.begin() + 4096, bytes.end(), '\x5a');
  const auto damagedPath = storePath().string() + ".damaged";
  std::ofstream(damagedPath, std::ios::binary) << bytes;
  // The damaged copy is written beside the store and renamed over it, so the store is replaced in
  // one step. The log and shared-memory files are then removed so they cannot bring back the old
  // pages.
  std::filesystem::rename(damagedPath, storePath());
  std::filesystem::remove(storePath().string() + "-wal");
  std::filesystem::remove(storePath().string() + "-shm");

  auto damaged = NSUserDefaults::initWithSuiteName(kSuite);
  // Either outcome passes: refusing to open, or opening, reading the old value or none, and
  // reporting the new write as not stored.
  if (damaged) {
    auto value = damaged->stringForKey("widget_payload");
    EXPECT_TRUE(!value || value->value() == std::string(20000, 'p'));
    damaged->setObject(NSString::make("new"), "widget_payload");
    EXPECT_FALSE(damaged->synchronize()) << "a write into a damaged store is not reported stored";
  }
  std::ifstream again(storePath(), std::ios::binary);
  const std::string after{std::istreambuf_iterator<char>(again), {}};
  // The damaged bytes are still in place, so no fresh database replaced the file.
  EXPECT_EQ(after.substr(4096, 64), std::string(64, '\x5a')) << "the damage was not papered over";
  SUCCEED() << (damaged ? "opened and refused the write" : "refused to open");
}

TEST_F(NSUserDefaultsTest, AFailedWriteIsKeptAndReportedUntilSynchronizeStoresIt) {
  auto store = NSUserDefaults::initWithSuiteName(kSuite);
  ASSERT_NE(store, nullptr);
  // This write goes through before writes start failing, so the file holds "old".
  store->setObject(NSString::make("old"), "key");
  talvorin::test::FailingStoreWrites failing(storePath());
  ASSERT_TRUE(failing.active());

  store->setObject(NSString::make("new"), "key");
  store->setObject(nullptr, "gone");
  EXPECT_EQ(text(store->stringForKey("key")), "new") << "this object answers its own write";
  // A fresh object reads the file and still finds "old".
  EXPECT_EQ(text(NSUserDefaults::initWithSuiteName(kSuite)->stringForKey("key")), "old");
  EXPECT_FALSE(store->synchronize());
  // Each synchronize retries the kept writes and fails again for as long as writes fail.
  EXPECT_FALSE(store->synchronize()) << "still not stored";

  failing.end();
  // Once writes work again, synchronize stores the kept write.
  EXPECT_TRUE(store->synchronize());
  EXPECT_EQ(text(NSUserDefaults::initWithSuiteName(kSuite)->stringForKey("key")), "new");
}

// Runs the body in a child process that is then killed, as a crash would end it.
void inChildKilledAfterwards(const std::function<void()>& body) {
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    body();
    // SIGKILL ends the child with no exit handlers, as a crash would; _exit(1) runs only if raise
    // fails. A body that gives up with _exit(2) or _exit(3) fails the parent's check for a signal.
    raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST_F(NSUserDefaultsTest, AWriteThatWasSynchronizedSurvivesItsProcessCrashing) {
  inChildKilledAfterwards([] {
    auto store = NSUserDefaults::initWithSuiteName(kSuite);
    if (!store) _exit(2);
    store->setObject(NSString::make("{\"from\":\"child\"}"), "widget_payload");
    if (!store->synchronize()) _exit(3);
  });
  auto store = NSUserDefaults::initWithSuiteName(kSuite);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(text(store->stringForKey("widget_payload")), "{\"from\":\"child\"}");
}

TEST_F(NSUserDefaultsTest, AProcessThatCrashesMidWriteLeavesTheLastValueAndNoLock) {
  // "committed" reaches the file without a synchronize.
  NSUserDefaults::initWithSuiteName(kSuite)->setObject(NSString::make("committed"), "key");
  inChildKilledAfterwards([path = storePath()] {
    auto database = SQLiteDatabase::open(path);
    // The child takes the write lock with BEGIN IMMEDIATE, changes every row, and is then killed
    // before committing.
    if (!database || !(*database)->execute("BEGIN IMMEDIATE") ||
        !(*database)->execute("UPDATE preferences SET value = 'half-written'")) {
      _exit(2);
    }
  });
  auto store = NSUserDefaults::initWithSuiteName(kSuite);
  ASSERT_NE(store, nullptr);
  // The uncommitted change is gone, and the lock went with the child, so the parent can both read
  // the committed value and write a new one.
  EXPECT_EQ(text(store->stringForKey("key")), "committed");
  store->setObject(NSString::make("after the crash"), "key");
  EXPECT_TRUE(store->synchronize());
  EXPECT_EQ(text(NSUserDefaults::initWithSuiteName(kSuite)->stringForKey("key")),
            "after the crash");
}

}  // namespace

namespace {

class NSUserDefaultsRecoveryTest : public ::testing::Test {
 protected:
  talvorin::test::ScopedDataHome dataHome;
  // Captures console lines for the whole test, so the counts below include anything logged while
  // opening.
  console::Capture console;
};

TEST_F(NSUserDefaultsRecoveryTest, AStoreFileThatIsNotADatabaseIsMovedAsideAndANewStoreStarted) {
  const auto store = *NSUserDefaults::storePathForSuiteName(kSuite);
  std::filesystem::create_directories(store.parent_path());
  // The container is made owner-only so that opening gets as far as reading the file's content.
  std::filesystem::permissions(store.parent_path(), std::filesystem::perms::owner_all);
  const std::string garbage(4096, 'g');
  std::ofstream(store, std::ios::binary) << garbage;

  auto defaults = NSUserDefaults::initWithSuiteName(kSuite);
  ASSERT_NE(defaults, nullptr);
  defaults->setObject(NSString::make("after recovery"), "widget_payload");
  EXPECT_TRUE(defaults->synchronize());
  EXPECT_EQ(text(NSUserDefaults::initWithSuiteName(kSuite)->stringForKey("widget_payload")),
            "after recovery");

  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator(store.parent_path())) {
    // Only files whose names start with this prefix count as moved-aside copies.
    if (entry.path().filename().string().starts_with("preferences.sqlite.damaged-2")) {
      aside.push_back(entry.path());
    }
  }
  ASSERT_EQ(aside.size(), 1u);
  std::ifstream kept(aside[0], std::ios::binary);
  // The moved file keeps its bytes unchanged.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), garbage) << "kept as it was";
  ASSERT_EQ(console.lines().size(), 1u);
  // Exactly one line, naming the store, the new name, and that a new store is started.
  EXPECT_EQ(console.count(store.string() + ": file is not a database; moved aside to " +
                          aside[0].string() + ", a new store is started"),
            1u);
}

}  // namespace
