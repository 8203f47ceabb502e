/*
 * Tests NSItemProvider's file-backed and text providers: which type identifiers each offers, and
 * how loadFileRepresentationForTypeIdentifier hands a file to its handler. The handler runs off
 * the main queue while the test thread waits in env.runUntil. So Delivery stores under a mutex
 * what the handler saw, including the staged file's bytes and whether it existed. Tests then check
 * where the file was staged, that it is removed after the handler, and which errors come back for
 * types or files that are not available.
 */
#include "platform/uikit/NSItemProvider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/dispatch/MainQueue.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScopedTemporaryDirectory.h"
#include "tests/support/TaskEnvironment.h"

namespace {

namespace fs = std::filesystem;
using talvorin::test::ScopedTemporaryDirectory;

// What one load's handler saw, filled in on the provider's queue.
struct Delivery {
  // Guards every field below; the handler writes them on another thread, and the test reads them
  // once isDone is true.
  std::mutex mutex;
  bool done = false;
  bool onMainQueue = true;
  std::shared_ptr<NSURL> url;
  std::shared_ptr<NSError> error;
  std::string content;
  // Checked inside the handler, because the staged file is removed after the handler returns.
  bool existedDuringHandler = false;

  NSItemProvider::FileRepresentationHandler handler() {
    return [this](std::shared_ptr<NSURL> u, std::shared_ptr<NSError> e) {
      std::string text;
      bool existed = false;
      // The file is read before the lock is taken, so file input and output never hold it. With no
      // URL, content stays empty and existed stays false.
      if (u) {
        existed = fs::exists(u->path());
        std::ifstream in(u->path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
      }
      std::lock_guard lock(mutex);
      onMainQueue = dispatch::MainQueue::shared().isCurrent();
      url = std::move(u);
      error = std::move(e);
      content = std::move(text);
      existedDuringHandler = existed;
      done = true;
    };
  }
  bool isDone() {
    std::lock_guard lock(mutex);
    return done;
  }
};

class NSItemProviderTest : public ::testing::Test {
 protected:
  talvorin::test::TaskEnvironment env;
  // The argument is labelled asTMPDIR, and the directory is removed when the fixture ends.
  ScopedTemporaryDirectory tmp{/*asTMPDIR=*/true};
};

// The offered type follows the file name's extension and not its bytes. photo.txt holds PNG data
// yet is not an image, while notes.png holds text yet offers public.png.
TEST_F(NSItemProviderTest, AFileIsOfferedUnderTheTypeOfItsName) {
  const auto png = talvorin::test::writePNG(tmp.path() / "in" / "photo.txt", 2, 2);
  const auto text = tmp.writeFile("in/notes.png", "words\n");
  auto image = NSItemProvider::initWithContentsOfURL(NSURL::fileURLWithPath(text.string()));
  ASSERT_NE(image, nullptr);
  EXPECT_THAT(image->registeredTypeIdentifiers(), ::testing::ElementsAre("public.png"));
  // public.png conforms to public.image, so the broader type matches too, but the sibling
  // public.jpeg does not.
  EXPECT_TRUE(image->hasItemConformingToTypeIdentifier("public.image"));
  EXPECT_TRUE(image->hasItemConformingToTypeIdentifier("public.png"));
  EXPECT_FALSE(image->hasItemConformingToTypeIdentifier("public.jpeg"));

  auto notes = NSItemProvider::initWithContentsOfURL(NSURL::fileURLWithPath(png.string()));
  ASSERT_NE(notes, nullptr);
  EXPECT_FALSE(notes->hasItemConformingToTypeIdentifier("public.image"));

  // A string offers public.utf8-plain-text, which conforms to public.text but not to public.image.
  auto words = NSItemProvider::initWithObject(NSString::make("hello"));
  EXPECT_THAT(words->registeredTypeIdentifiers(), ::testing::ElementsAre("public.utf8-plain-text"));
  EXPECT_FALSE(words->hasItemConformingToTypeIdentifier("public.image"));
  EXPECT_TRUE(words->hasItemConformingToTypeIdentifier("public.text"));
}

// A null URL, a missing path, a directory and a non-file URL each give a null provider instead of
// an empty one.
TEST_F(NSItemProviderTest, OnlyReadableRegularFilesMakeAProvider) {
  fs::create_directory(tmp.path() / "folder");
  EXPECT_EQ(NSItemProvider::initWithContentsOfURL(nullptr), nullptr);
  EXPECT_EQ(NSItemProvider::initWithContentsOfURL(
                NSURL::fileURLWithPath((tmp.path() / "missing").string())),
            nullptr);
  EXPECT_EQ(NSItemProvider::initWithContentsOfURL(
                NSURL::fileURLWithPath((tmp.path() / "folder").string())),
            nullptr);
  EXPECT_EQ(
      NSItemProvider::initWithContentsOfURL(NSURL::URLWithString("https://example.com/a.png")),
      nullptr);
}

// The handler receives its own path that keeps the source's last path component, on a queue other
// than the main one. The file exists during the call and is removed afterwards, and the source
// stays.
TEST_F(NSItemProviderTest, DeliversATemporaryCopyOffTheMainQueueThatIsGoneAfterTheHandler) {
  const auto png = talvorin::test::writePNG(tmp.path() / "in" / "my photo.png", 3, 2);
  std::ifstream in(png, std::ios::binary);
  std::stringstream original;
  original << in.rdbuf();
  auto provider = NSItemProvider::initWithContentsOfURL(NSURL::fileURLWithPath(png.string()));
  Delivery delivery;
  provider->loadFileRepresentationForTypeIdentifier("public.image", delivery.handler());
  ASSERT_TRUE(env.runUntil([&] { return delivery.isDone(); }));
  std::lock_guard lock(delivery.mutex);
  EXPECT_FALSE(delivery.onMainQueue);
  EXPECT_EQ(delivery.error, nullptr);
  ASSERT_NE(delivery.url, nullptr);
  EXPECT_EQ(delivery.url->lastPathComponent(), "my photo.png");
  EXPECT_NE(delivery.url->path(), png.string());
  EXPECT_TRUE(delivery.existedDuringHandler);
  EXPECT_EQ(delivery.content, original.str());
  // Removal may come in a later task after the handler, so this waits for it instead of checking
  // once.
  EXPECT_TRUE(env.runUntil([&] { return !fs::exists(delivery.url->path()); }));
  EXPECT_TRUE(fs::exists(png));
}

// A matching inode and a link count of 2 show the staged file is a hard link to the source, not a
// copy of its bytes. The count drops back to 1 once the link is removed.
TEST_F(NSItemProviderTest, AFileIsStagedAsASecondLinkThatCostsNoCopy) {
  const auto png = talvorin::test::writePNG(tmp.path() / "in" / "photo.png", 3, 2);
  auto provider = NSItemProvider::initWithContentsOfURL(NSURL::fileURLWithPath(png.string()));
  std::mutex mutex;
  bool done = false;
  struct stat staged {};
  provider->loadFileRepresentationForTypeIdentifier(
      "public.image", [&](std::shared_ptr<NSURL> url, std::shared_ptr<NSError>) {
        std::lock_guard lock(mutex);
        // stat runs inside the handler while the staged link still exists, and its result is
        // copied out under the mutex.
        if (url) stat(url->path().c_str(), &staged);
        done = true;
      });
  ASSERT_TRUE(env.runUntil([&] {
    std::lock_guard lock(mutex);
    return done;
  }));
  struct stat original {};
  ASSERT_EQ(stat(png.c_str(), &original), 0);
  std::lock_guard lock(mutex);
  EXPECT_EQ(staged.st_ino, original.st_ino);
  EXPECT_EQ(staged.st_nlink, 2u);
  EXPECT_TRUE(env.runUntil([&] {
    struct stat now {};
    return stat(png.c_str(), &now) == 0 && now.st_nlink == 1;
  }));
}

// A text provider and an empty provider both answer an image request with
// NSItemProviderUnavailableCoercionError in NSItemProviderErrorDomain, and no URL.
TEST_F(NSItemProviderTest, AskingForATypeItDoesNotOfferGivesAnErrorAndNoFile) {
  struct Case {
    const char* name;
    std::shared_ptr<NSItemProvider> provider;
  };
  const Case cases[] = {
      {"text", NSItemProvider::initWithObject(NSString::make("hello"))},
      {"empty", std::make_shared<NSItemProvider>()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Delivery delivery;
    c.provider->loadFileRepresentationForTypeIdentifier("public.image", delivery.handler());
    ASSERT_TRUE(env.runUntil([&] { return delivery.isDone(); }));
    std::lock_guard lock(delivery.mutex);
    EXPECT_EQ(delivery.url, nullptr);
    ASSERT_NE(delivery.error, nullptr);
    EXPECT_EQ(delivery.error->domain(), NSItemProviderErrorDomain);
    EXPECT_EQ(delivery.error->code(), NSItemProviderUnavailableCoercionError);
  }
}

// Asking a string provider for public.plain-text gives a file whose bytes are the string, with no
// error.
TEST_F(NSItemProviderTest, TextIsDeliveredAsAFileWhenAskedForText) {
  auto provider = NSItemProvider::initWithObject(NSString::make("hello"));
  Delivery delivery;
  provider->loadFileRepresentationForTypeIdentifier("public.plain-text", delivery.handler());
  ASSERT_TRUE(env.runUntil([&] { return delivery.isDone(); }));
  std::lock_guard lock(delivery.mutex);
  EXPECT_EQ(delivery.error, nullptr);
  EXPECT_EQ(delivery.content, "hello");
}

// The provider is created while the file exists. Removing it before the load makes the load report
// NSItemProviderItemUnavailableError, with no URL.
TEST_F(NSItemProviderTest, AFileThatVanishesBeforeTheLoadGivesAnError) {
  const auto png = talvorin::test::writePNG(tmp.path() / "in" / "gone.png", 2, 2);
  auto provider = NSItemProvider::initWithContentsOfURL(NSURL::fileURLWithPath(png.string()));
  fs::remove(png);
  Delivery delivery;
  provider->loadFileRepresentationForTypeIdentifier("public.image", delivery.handler());
  ASSERT_TRUE(env.runUntil([&] { return delivery.isDone(); }));
  std::lock_guard lock(delivery.mutex);
  EXPECT_EQ(delivery.url, nullptr);
  ASSERT_NE(delivery.error, nullptr);
  EXPECT_EQ(delivery.error->code(), NSItemProviderItemUnavailableError);
}

}  // namespace
