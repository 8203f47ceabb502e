/*
 * Tests how dropped images become drop events: each image item is copied into the temporary
 * directory under its own file name, and one event reports the copy's file URI together with its
 * width and height in points. `ManualItemProvider` lets a test finish each item's load by hand and
 * in any order, while `dropFiles` uses the platform simulator with real files and waits for the
 * expected events. The cases cover the order of loads and events, clashing names within one drop
 * and across drops, failed or non-image loads, names that could escape the directory, and handler
 * and view lifetime. The `DroppedImageNames` test checks how a second name is formed beside an
 * existing one.
 */
#include "Talvorin/DroppedImageIntake.h"
#include "Talvorin/DroppedImageNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Talvorin/DragDropView.h"
#include "platform/dispatch/ConcurrentQueue.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/NSItemProvider.h"
#include "platform/uikit/UIDropInteraction.h"
#include "platform/uikit/UIDropSimulator.h"
#include "platform/uikit/UIImage.h"
#include "tests/Talvorin/DropEventRecorder.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScopedTemporaryDirectory.h"
#include "tests/support/TaskEnvironment.h"

namespace {

namespace fs = std::filesystem;
using talvorin::test::DropEventRecorder;
using talvorin::test::writePNG;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using talvorin::test::readFile;

std::shared_ptr<NSURL> url(const fs::path& path) { return NSURL::fileURLWithPath(path.string()); }

// Counts the regular files anywhere under the directory, so that leftover copies are found even in
// subdirectories.
std::size_t copiesIn(const fs::path& directory) {
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file()) ++files;
  }
  return files;
}

// A provider that the test completes by hand, in any order, on the test's thread.
class ManualItemProvider final : public NSItemProvider {
 public:
  // The log belongs to the fixture and is not owned here; it must outlive the provider.
  explicit ManualItemProvider(std::vector<std::string>* loadLog, std::string name)
      : loadLog_(loadLog), name_(std::move(name)) {}
  // Records which type was asked for and only stores the handler: nothing happens until `deliver`
  // is called.
  void loadFileRepresentationForTypeIdentifier(std::string_view type,
                                               FileRepresentationHandler handler) override {
    loadLog_->push_back(name_ + " asked for " + std::string(type));
    handler_ = std::move(handler);
  }
  void deliver(std::shared_ptr<NSURL> file, std::shared_ptr<NSError> error = nullptr) {
    // Moves the handler out before calling it, so the provider holds no handler afterward.
    auto handler = std::move(handler_);
    handler(std::move(file), std::move(error));
  }

 private:
  std::vector<std::string>* loadLog_;
  std::string name_;
  FileRepresentationHandler handler_;
};

class DroppedImageIntakeTest : public ::testing::Test {
 protected:
  void SetUp() override { view->setOnDrop(recorder.callbackFor("onDrop")); }

  fs::path temporaryDirectory() const {
    // `lexically_normal` keeps a trailing separator, and `parent_path` then drops only the empty
    // last element, so a path ending in "/" yields the directory itself. That is the form compared
    // against `copy.parent_path()` in the tests.
    return fs::path(NSFileManager::defaultManager()->temporaryDirectory()->path())
        .lexically_normal()
        .parent_path();
  }
  std::shared_ptr<ManualItemProvider> manualProvider(const std::string& name) {
    return std::make_shared<ManualItemProvider>(&loadLog, name);
  }
  // Wraps each provider in its own drag item, keeping the order given.
  static std::shared_ptr<UIDropSession> sessionOf(
      const std::vector<std::shared_ptr<NSItemProvider>>& providers) {
    std::vector<std::shared_ptr<UIDragItem>> items;
    for (const auto& provider : providers)
      items.push_back(UIDragItem::initWithItemProvider(provider));
    return std::make_shared<UIDropSession>(std::move(items));
  }
  void drop(const std::shared_ptr<UIDropSession>& session) {
    auto interaction = std::dynamic_pointer_cast<UIDropInteraction>(view->interactions().at(0));
    // Calls the delegate directly, so the drop happens with no hover or enter events before it.
    view->performDrop(*interaction, *session);
  }
  // Drops real files, as the platform delivers them, and waits for the expected events.
  void dropFiles(const std::vector<fs::path>& files, std::size_t expectedEvents) {
    std::vector<std::string> paths;
    for (const auto& file : files) paths.push_back(file.string());
    auto session = UIDropSimulator::sessionWithFiles(paths);
    ASSERT_NE(session, nullptr);
    drop(session);
    // Waits for at least, not exactly, the expected number, and fails if the environment runs out
    // of work first.
    ASSERT_TRUE(env.runUntil([&] { return recorder.events.size() >= expectedEvents; }));
  }
  // The local file that an event's "uri" names.
  static fs::path fileOf(const DropEventRecorder::Event& event) {
    auto uri = NSURL::URLWithString(DropEventRecorder::text(event, "uri"));
    // These checks record a failure but do not stop the test; a URI that does not parse yields an
    // empty path.
    EXPECT_NE(uri, nullptr);
    EXPECT_TRUE(uri && uri->isFileURL());
    return uri ? fs::path(uri->path()) : fs::path();
  }

  talvorin::test::TaskEnvironment env;
  talvorin::test::ScopedTemporaryDirectory tmp{/*asTMPDIR=*/true};
  DropEventRecorder recorder;
  std::vector<std::string> loadLog;
  std::shared_ptr<DragDropView> view = DragDropView::init();
};

TEST_F(DroppedImageIntakeTest, EachDroppedImageBecomesOneEventNamingItsOwnCopyAndSize) {
  const auto a = writePNG(tmp.path() / "in" / "a.png", 4, 3);
  const auto b = writePNG(tmp.path() / "in" / "b.png", 10, 20);
  const auto c = writePNG(tmp.path() / "in" / "c.png", 1, 1);
  dropFiles({a, b, c}, 3);
  env.runUntilIdle();
  ASSERT_EQ(recorder.events.size(), 3u);
  std::set<std::string> seen;
  for (const auto& event : recorder.events) {
    // Each body holds exactly three entries: the URI and the two sizes.
    ASSERT_EQ(event.body->count(), 3u);
    const fs::path copy = fileOf(event);
    SCOPED_TRACE(copy);
    const fs::path source = tmp.path() / "in" / copy.filename();
    EXPECT_EQ(readFile(copy), readFile(source));
    // Copies go directly into the temporary directory, not into a subdirectory.
    EXPECT_EQ(copy.parent_path(), temporaryDirectory());
    const auto size = UIImage::imageWithContentsOfFile(source.string())->size();
    EXPECT_EQ(DropEventRecorder::number(event, "width"), size.width);
    EXPECT_EQ(DropEventRecorder::number(event, "height"), size.height);
    seen.insert(copy.filename().string());
  }
  // `seen` is a sorted set, so this holds whatever order the copies finished in.
  EXPECT_THAT(seen, ElementsAre("a.png", "b.png", "c.png"));
}

TEST_F(DroppedImageIntakeTest, EventsReportSizesInPointsWithTheScaleAndOrientationOfTheFile) {
  const auto first = writePNG(tmp.path() / "one" / "photo@2x.png", 40, 30);
  const auto second = writePNG(tmp.path() / "two" / "photo@2x.png", 60, 20);
  const auto turned = talvorin::test::writeJPEG(tmp.path() / "in" / "turned.jpg", 40, 30, 6);
  // Both "@2x" files are 2x scale, so their pixel sizes halve to points: 40 by 30 becomes 20 by 15
  // and 60 by 20 becomes 30 by 10. The 40 by 30 JPEG is expected as 30 by 40, its width and height
  // swapped by the orientation written into it.
  dropFiles({first, second, turned}, 3);
  std::map<std::string, std::pair<double, double>> sizes;
  for (const auto& event : recorder.events) {
    sizes[fileOf(event).filename().string()] = {DropEventRecorder::number(event, "width"),
                                                DropEventRecorder::number(event, "height")};
  }
  // Which of the two "photo@2x.png" copies took the name beside is up to the order they finish.
  const auto& beside = sizes["photo-2@2x.png"];
  EXPECT_THAT((std::vector<std::pair<double, double>>{sizes["photo@2x.png"], beside}),
              ::testing::UnorderedElementsAre(std::pair{20.0, 15.0}, std::pair{30.0, 10.0}));
  EXPECT_EQ(sizes["turned.jpg"], (std::pair{30.0, 40.0}));
}

TEST_F(DroppedImageIntakeTest, LoadsStartInItemOrderAndEventsFollowTheOrderCopiesFinish) {
  const auto a = writePNG(tmp.path() / "in" / "a.png", 1, 2);
  const auto b = writePNG(tmp.path() / "in" / "b.png", 3, 4);
  const auto c = writePNG(tmp.path() / "in" / "c.png", 5, 6);
  auto first = manualProvider("first");
  auto second = manualProvider("second");
  auto third = manualProvider("third");
  drop(sessionOf({first, second, third}));
  // Every load is requested synchronously inside `performDrop`, in item order, and nothing is
  // queued yet.
  EXPECT_THAT(loadLog, ElementsAre("first asked for public.image", "second asked for public.image",
                                   "third asked for public.image"));
  EXPECT_EQ(env.pendingTaskCount(), 0u);

  // Delivered in the order c, a, b; the events follow that order, not the order of the items.
  third->deliver(url(c));
  first->deliver(url(a));
  EXPECT_THAT(recorder.events, IsEmpty());  // events leave from the main queue only
  second->deliver(url(b));
  env.runUntilIdle();
  ASSERT_EQ(recorder.events.size(), 3u);
  EXPECT_EQ(fileOf(recorder.events[0]).filename(), "c.png");
  EXPECT_EQ(fileOf(recorder.events[1]).filename(), "a.png");
  EXPECT_EQ(fileOf(recorder.events[2]).filename(), "b.png");
}

TEST_F(DroppedImageIntakeTest, AnEmptyDropStartsNothing) {
  drop(sessionOf({}));
  EXPECT_EQ(env.pendingTaskCount(), 0u);
  env.runUntilIdle();
  EXPECT_THAT(recorder.events, IsEmpty());
}

TEST_F(DroppedImageIntakeTest, AnItemWithoutAnImageEndsSilentlyWhileTheOthersGoOn) {
  const auto image = writePNG(tmp.path() / "in" / "a.png", 2, 2);
  const auto text = tmp.writeFile("in/notes.txt", "words");
  dropFiles({text, image}, 1);
  // The text item's load ends without an event, so the test also waits for the background queue to
  // empty before counting, or a late event could be missed.
  ASSERT_TRUE(env.runUntil([] { return dispatch::ConcurrentQueue::global().pendingCount() == 0; }));
  env.runUntilIdle();
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(fileOf(recorder.events[0]).filename(), "a.png");
}

TEST_F(DroppedImageIntakeTest, ALoadWithoutAFileOrWithAnErrorGivesNoEvent) {
  const auto image = writePNG(tmp.path() / "in" / "a.png", 2, 2);
  const auto error = NSError::make(NSItemProviderErrorDomain, -1000, "gone");
  struct Case {
    const char* name;
    std::shared_ptr<NSURL> file;
    std::shared_ptr<NSError> error;
  };
  const Case cases[] = {
      {"no file, no error", nullptr, nullptr},
      {"no file, an error", nullptr, error},
      {"a file and an error", url(image), error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto provider = manualProvider("item");
    drop(sessionOf({provider}));
    // Even with a file, an error means no event and no copy; the count of copies is checked once,
    // after all three cases.
    provider->deliver(c.file, c.error);
    env.runUntilIdle();
    EXPECT_THAT(recorder.events, IsEmpty());
  }
  EXPECT_EQ(copiesIn(temporaryDirectory()), 0u);
}

TEST_F(DroppedImageIntakeTest, ItemsOfOneNameInOneDropGetCopiesOfTheirOwn) {
  const auto first = writePNG(tmp.path() / "one" / "photo.png", 2, 3);
  const auto second = writePNG(tmp.path() / "two" / "photo.png", 7, 5);
  auto earlier = manualProvider("earlier");
  auto later = manualProvider("later");
  drop(sessionOf({earlier, later}));
  // The item delivered first takes the plain name, and the second gets "-2" inserted before the
  // extension.
  earlier->deliver(url(first));
  later->deliver(url(second));
  env.runUntilIdle();
  ASSERT_EQ(recorder.events.size(), 2u);
  const auto firstCopy = fileOf(recorder.events[0]);
  const auto secondCopy = fileOf(recorder.events[1]);
  EXPECT_EQ(firstCopy.filename(), "photo.png");
  EXPECT_EQ(secondCopy.filename(), "photo-2.png");
  EXPECT_EQ(readFile(firstCopy), readFile(first));
  EXPECT_EQ(readFile(secondCopy), readFile(second));
  EXPECT_EQ(DropEventRecorder::number(recorder.events[0], "width"), 2);
  EXPECT_EQ(DropEventRecorder::number(recorder.events[1], "width"), 7);
}

TEST_F(DroppedImageIntakeTest, OverlappingDropsKeepTheirCopiesApart) {
  const auto first = writePNG(tmp.path() / "one" / "photo.png", 2, 3);
  const auto second = writePNG(tmp.path() / "two" / "photo.png", 7, 5);
  auto pending = manualProvider("still loading");
  auto done = manualProvider("first");
  // `pending` keeps the first drop unfinished while the second drop runs, so the two drops
  // overlap. The second drop's copy must not take over "photo.png", which the first drop is still
  // using.
  drop(sessionOf({done, pending}));
  done->deliver(url(first));
  auto overlapping = manualProvider("second");
  drop(sessionOf({overlapping}));
  overlapping->deliver(url(second));
  env.runUntilIdle();
  ASSERT_EQ(recorder.events.size(), 2u);
  EXPECT_EQ(fileOf(recorder.events[0]).filename(), "photo.png");
  EXPECT_EQ(fileOf(recorder.events[1]).filename(), "photo-2.png");
  EXPECT_EQ(readFile(fileOf(recorder.events[0])), readFile(first));
  // Finishes the last load so that no handler is left waiting.
  pending->deliver(nullptr);
}

TEST_F(DroppedImageIntakeTest, ALaterDropOfTheSameNameReplacesTheCopyUnderTheSameURI) {
  const auto first = writePNG(tmp.path() / "one" / "photo.png", 2, 3);
  const auto second = writePNG(tmp.path() / "two" / "photo.png", 7, 5);
  dropFiles({first}, 1);
  // The second drop starts only after the first has sent its event, so it reuses the same name and
  // replaces that copy.
  dropFiles({second}, 2);
  env.runUntilIdle();
  ASSERT_EQ(recorder.events.size(), 2u);
  EXPECT_EQ(DropEventRecorder::text(recorder.events[0], "uri"),
            DropEventRecorder::text(recorder.events[1], "uri"));
  EXPECT_EQ(readFile(fileOf(recorder.events[1])), readFile(second));
  EXPECT_EQ(DropEventRecorder::number(recorder.events[1], "width"), 7);
  // Nothing half-written is left beside it (the item provider's own staging copies, which it
  // removes after each load, aside).
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(temporaryDirectory())) {
    const auto name = entry.path().filename().string();
    // Entries with this prefix are skipped; every other name counts as a leftover.
    if (!name.starts_with(".NSItemProvider-")) names.push_back(name);
  }
  EXPECT_THAT(names, ElementsAre("photo.png"));
}

TEST_F(DroppedImageIntakeTest, ALinkPlantedAtTheDestinationIsReplacedNotWrittenThrough) {
  const auto image = writePNG(tmp.path() / "in" / "photo.png", 4, 4);
  const auto victim = tmp.writeFile("elsewhere/victim.txt", "keep me");
  // A symbolic link already sits at the name the copy will take, pointing at a file outside the
  // directory.
  fs::create_symlink(victim, temporaryDirectory() / "photo.png");
  dropFiles({image}, 1);
  const auto copy = fileOf(recorder.events[0]);
  EXPECT_FALSE(fs::is_symlink(copy));
  EXPECT_EQ(readFile(copy), readFile(image));
  // The copy replaced the link itself, so the file it pointed to keeps its content.
  EXPECT_EQ(readFile(victim), "keep me");
}

TEST(DroppedImageNamesTest, NamesBesideKeepTheExtensionAndFitAFileName) {
  // 250 x's plus "-2.png" would be 256 bytes; the expected name keeps 249 x's, 255 bytes in all.
  const std::string longStem(250, 'x');
  // 254 bytes with no extension; adding "-2" would give 256 bytes, and the expected name drops the
  // whole two-byte character rather than splitting it.
  const std::string accented = std::string(252, 'y') + "\xC3\xA9";  // ends in a two-byte character
  struct Case {
    std::string name;
    int n;
    std::string expected;
  } cases[] = {
      {"photo.png", 2, "photo-2.png"},
      {"archive.tar.gz", 3, "archive.tar-3.gz"},
      {".hidden", 2, ".hidden-2"},
      {"no extension", 4, "no extension-4"},
      {"photo@2x.png", 2, "photo-2@2x.png"},  // the scale marker stays at the end of the stem
      {"icon@3x", 3, "icon-3@3x"},
      {"@2x.png", 2, "@2x-2.png"},
      {longStem + ".png", 2, std::string(249, 'x') + "-2.png"},
      {accented, 2, std::string(252, 'y') + "-2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The number goes before the last extension and before a trailing "@Nx" scale marker. A
    // leading dot or a name with no dot gets the number at the end.
    const auto beside = DroppedImageNames::nameBeside(c.name, c.n);
    EXPECT_EQ(beside, c.expected);
    EXPECT_LE(beside.size(), DroppedImageNames::kMaxNameBytes);
  }
}

TEST_F(DroppedImageIntakeTest, ACopyThatIsNoImageIsReportedAtTheFallbackSize) {
  const auto text = tmp.writeFile("in/fake.png", "not an image");
  struct Case {
    const char* name;
    std::shared_ptr<NSURL> file;
    bool copied;
  };
  // A file that does not decode still gets copied; a source that does not exist fails the copy.
  // Both still send one event, with 300 by 200 as the fallback size.
  const Case cases[] = {
      {"not an image", url(text), true},
      {"the copy fails", url(tmp.path() / "in" / "vanished.png"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.events.clear();
    auto provider = manualProvider("item");
    drop(sessionOf({provider}));
    provider->deliver(c.file);
    env.runUntilIdle();
    ASSERT_EQ(recorder.events.size(), 1u);
    const auto& event = recorder.events[0];
    EXPECT_EQ(DropEventRecorder::number(event, "width"), 300.0);
    EXPECT_EQ(DropEventRecorder::number(event, "height"), 200.0);
    // The event names the source's last path component even when no copy exists.
    EXPECT_EQ(fileOf(event).filename(), c.file->lastPathComponent());
    EXPECT_EQ(fs::exists(fileOf(event)), c.copied);
  }
}

TEST_F(DroppedImageIntakeTest, NamesThatCouldLeaveTheTemporaryDirectoryStayInside) {
  const auto image = writePNG(tmp.path() / "in" / "a.png", 2, 2);
  const std::shared_ptr<NSURL> sources[] = {
      url(tmp.path() / "in" / ".."),
      url(tmp.path() / "in" / "."),
      NSURL::fileURLWithPath("/"),
      NSURL::URLWithString("file:///" + (tmp.path() / "in" / "a.png").string().substr(1)),
  };
  const auto inside = temporaryDirectory();
  for (const auto& source : sources) {
    ASSERT_NE(source, nullptr);
    SCOPED_TRACE(source->absoluteString());
    recorder.events.clear();
    auto provider = manualProvider("item");
    drop(sessionOf({provider}));
    provider->deliver(source);
    env.runUntilIdle();
    ASSERT_EQ(recorder.events.size(), 1u);
    // Normalized first, so any ".." or "." that remained would show up in the comparison.
    const fs::path copy = fileOf(recorder.events[0]).lexically_normal();
    EXPECT_EQ(copy.parent_path(), inside);
    EXPECT_NE(copy.filename(), "..");
    EXPECT_NE(copy.filename(), ".");
  }
}

TEST_F(DroppedImageIntakeTest, ASpaceInTheNameIsPercentEncodedInTheURI) {
  const auto image = writePNG(tmp.path() / "in" / "my photo.png", 2, 2);
  dropFiles({image}, 1);
  const std::string uri = DropEventRecorder::text(recorder.events[0], "uri");
  EXPECT_EQ(uri.rfind("file:///", 0), 0u);
  // The space is percent-encoded in the URI, while the path decoded from that URI keeps the plain
  // space.
  EXPECT_TRUE(uri.ends_with("/my%20photo.png")) << uri;
  EXPECT_EQ(fileOf(recorder.events[0]).filename(), "my photo.png");
}

TEST_F(DroppedImageIntakeTest, TheHandlerIsReadWhenTheEventLeavesNotWhenTheDropHappened) {
  const auto image = writePNG(tmp.path() / "in" / "a.png", 2, 2);
  auto provider = manualProvider("item");
  drop(sessionOf({provider}));
  provider->deliver(url(image));
  // Cleared after the load but before the queued event runs: the handler is read only when the
  // event leaves, so no event is sent, yet the copy already made stays.
  view->setOnDrop(nullptr);
  env.runUntilIdle();
  EXPECT_THAT(recorder.events, IsEmpty());
  EXPECT_EQ(copiesIn(temporaryDirectory()), 1u);  // the copy stays where it was made

  auto again = manualProvider("again");
  drop(sessionOf({again}));
  again->deliver(url(image));
  // Likewise, a handler set after the load but before the event runs is the one that receives it.
  view->setOnDrop(recorder.callbackFor("late handler"));
  env.runUntilIdle();
  EXPECT_THAT(recorder.names(), ElementsAre("late handler"));
}

TEST_F(DroppedImageIntakeTest, AViewLetGoWhileLoadsArePendingStillSendsItsEvents) {
  const auto image = writePNG(tmp.path() / "in" / "a.png", 2, 2);
  auto provider = manualProvider("item");
  drop(sessionOf({provider}));
  std::weak_ptr<DragDropView> watch = view;
  // The pending load keeps the view alive after the test drops its own reference.
  view.reset();
  EXPECT_FALSE(watch.expired());
  provider->deliver(url(image));
  EXPECT_FALSE(watch.expired());
  env.runUntilIdle();
  ASSERT_EQ(recorder.events.size(), 1u);
  // The view is released only once its last event has been sent.
  EXPECT_TRUE(watch.expired());
}

TEST_F(DroppedImageIntakeTest, TheEventCarriesExactlyTheURIAndTwoNumbers) {
  const auto image = writePNG(tmp.path() / "in" / "a.png", 5, 8);
  dropFiles({image}, 1);
  const auto& body = *recorder.events[0].body;
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.entries()) keys.push_back(key);
  // Exactly these three keys, with no others; the expected order is alphabetical.
  EXPECT_THAT(keys, ElementsAre("height", "uri", "width"));
  EXPECT_NE(std::dynamic_pointer_cast<NSString>(body.objectForKey("uri")), nullptr);
  for (const char* key : {"width", "height"}) {
    auto number = std::dynamic_pointer_cast<NSNumber>(body.objectForKey(key));
    ASSERT_NE(number, nullptr) << key;
    // A boolean here would read as -1 through `DropEventRecorder::number`, so the test checks the
    // type directly.
    EXPECT_FALSE(number->isBoolean()) << key;
  }
  EXPECT_EQ(DropEventRecorder::number(recorder.events[0], "width"), 5.0);
  EXPECT_EQ(DropEventRecorder::number(recorder.events[0], "height"), 8.0);
}

}  // namespace
