/*
 * Tests the file-backed record-permission authority against a store in a temporary directory. An
 * answer already on record completes a request at once on the global concurrent queue. An
 * undetermined request waits until a grant or denial is written, even if the store's directory is
 * removed or moved and then made again. Each test spins the task environment until completions
 * land in an AnswerRecorder, and TearDown drains the global queue so no queued completion writes
 * to a destroyed recorder. A missing or unwatchable store makes requests refuse with 0, and
 * destroying the authority drops waiting completions uncalled.
 */
#include "platform/avfaudio/FileRecordPermissionAuthority.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/avfaudio/RecordPermissionCode.h"
#include "platform/dispatch/ConcurrentQueue.h"
#include "tests/support/ScopedTemporaryDirectory.h"
#include "tests/support/TaskEnvironment.h"

namespace {

using namespace avfaudio;
using ::testing::ElementsAre;

// Records the answers that completions receive, and where they ran.
class AnswerRecorder {
 public:
  RecordPermissionAuthority::Completion completion() {
    // Captures this, so the recorder must outlive every completion it hands out. The flag is ANDed
    // on each call, so a single call off the global queue turns it false for good.
    return [this](BOOL granted) {
      std::lock_guard lock(mutex_);
      answers_.push_back(granted);
      ranOnGlobalQueue_ = ranOnGlobalQueue_ && dispatch::ConcurrentQueue::global().isCurrent();
    };
  }
  std::vector<BOOL> answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
  }
  std::size_t count() const { return answers().size(); }
  bool ranOnGlobalQueue() const {
    std::lock_guard lock(mutex_);
    return ranOnGlobalQueue_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<BOOL> answers_;
  // Starts true so that it reports true until some completion runs elsewhere; with no answers at
  // all it also reads true.
  bool ranOnGlobalQueue_ = true;
};

class FileRecordPermissionAuthorityTest : public ::testing::Test {
 protected:
  // The store's path is built from this directory, so an empty path would aim every test at a
  // relative "state" directory.
  void SetUp() override { ASSERT_FALSE(temporary.path().empty()); }
  void TearDown() override {
    // Completions already queued must not outlive the recorder they write to.
    env.runUntil([] { return dispatch::ConcurrentQueue::global().pendingCount() == 0; });
  }

  // Uses >= so an extra answer cannot hang the wait; returns false if runUntil gives up first.
  bool waitForAnswers(std::size_t count) {
    return env.runUntil([&] { return recorder.count() >= count; });
  }

  // Declaration order is construction order: temporary must precede store, whose path is built
  // from temporary.path().
  talvorin::test::TaskEnvironment env;
  talvorin::test::ScopedTemporaryDirectory temporary;
  RecordPermissionStore store{temporary.path() / "state"};
  AnswerRecorder recorder;
};

TEST_F(FileRecordPermissionAuthorityTest, ReportsTheAnswerOnRecord) {
  FileRecordPermissionAuthority authority(store);
  // No write yet means no file, which reads as undetermined.
  EXPECT_EQ(authority.recordPermission(), kRecordPermissionUndetermined);
  ASSERT_TRUE(store.write(kRecordPermissionDenied));
  EXPECT_EQ(authority.recordPermission(), kRecordPermissionDenied);
  ASSERT_TRUE(store.write(kRecordPermissionGranted));
  EXPECT_EQ(authority.recordPermission(), kRecordPermissionGranted);
}

TEST_F(FileRecordPermissionAuthorityTest, AnAnswerOnRecordCompletesAtOnceOnTheGlobalQueue) {
  struct Case {
    std::uint32_t onRecord;
    BOOL expected;
  };
  // BOOL 1 for a grant, 0 for a denial.
  const Case cases[] = {{kRecordPermissionGranted, 1}, {kRecordPermissionDenied, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onRecord);
    // A recorder per case keeps the first case's answer out of the second; it dies at the end of
    // each pass, which is why the queue is drained at the end of the loop.
    AnswerRecorder answers;
    ASSERT_TRUE(store.write(c.onRecord));
    FileRecordPermissionAuthority authority(store);
    authority.requestRecordPermission(answers.completion());
    ASSERT_TRUE(env.runUntil([&] { return answers.count() == 1; }));
    EXPECT_THAT(answers.answers(), ElementsAre(c.expected));
    EXPECT_TRUE(answers.ranOnGlobalQueue());
    env.runUntil([] { return dispatch::ConcurrentQueue::global().pendingCount() == 0; });
  }
}

// Two requests made while undetermined both wait; runUntilIdle lets any premature completion
// surface before the count is checked.
TEST_F(FileRecordPermissionAuthorityTest, AnUndeterminedRequestWaitsForTheUsersAnswer) {
  FileRecordPermissionAuthority authority(store);
  authority.requestRecordPermission(recorder.completion());
  authority.requestRecordPermission(recorder.completion());
  env.runUntilIdle();
  EXPECT_EQ(recorder.count(), 0u);

  // The single grant answers both waiting requests with 1.
  ASSERT_TRUE(store.write(kRecordPermissionGranted));  // what `talvorinctl mic grant` does
  ASSERT_TRUE(waitForAnswers(2));
  EXPECT_THAT(recorder.answers(), ElementsAre(1, 1));
  EXPECT_TRUE(recorder.ranOnGlobalQueue());

  // Answered requests are not answered again by a later change.
  ASSERT_TRUE(store.write(kRecordPermissionDenied));
  // Made after the denial is on record, this request completes at once with 0, while the earlier
  // two keep their 1, giving 1, 1, 0.
  authority.requestRecordPermission(recorder.completion());
  ASSERT_TRUE(waitForAnswers(3));
  EXPECT_THAT(recorder.answers(), ElementsAre(1, 1, 0));
}

TEST_F(FileRecordPermissionAuthorityTest, OnlyAGrantOrADenialEndsTheWait) {
  FileRecordPermissionAuthority authority(store);
  authority.requestRecordPermission(recorder.completion());
  // An undetermined write, an unrelated file, an unknown code and a reset each touch the
  // directory, but none ends the wait; the one answer must come from the grant written in place
  // below.
  ASSERT_TRUE(store.write(kRecordPermissionUndetermined));
  std::filesystem::create_directories(store.directory());
  std::ofstream(store.directory() / "unrelated") << "grnt\n";
  // A code that is neither a grant nor a denial is read but does not answer the request.
  ASSERT_TRUE(store.write(0x61626364));
  ASSERT_TRUE(store.reset());

  // A file written in place, not replaced, is seen as well.
  std::ofstream(store.filePath()) << "grnt\n";
  ASSERT_TRUE(waitForAnswers(1));
  EXPECT_THAT(recorder.answers(), ElementsAre(1));
}

TEST_F(FileRecordPermissionAuthorityTest, AWaitingRequestIsAnsweredAfterItsDirectoryIsMadeAgain) {
  struct Case {
    const char* name;
    void (*takeAway)(const std::filesystem::path& directory);
  };
  // Capture-less lambdas convert to the plain function pointer that Case holds.
  const Case cases[] = {
      {"removed", [](const auto& directory) { std::filesystem::remove_all(directory); }},
      {"moved away",
       [](const auto& directory) {
         std::filesystem::rename(directory, directory.string() + ".old");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerRecorder answers;
    // Clears leftovers from the previous case, including the ".old" directory made by the rename
    // case, so each case starts without the store's directory.
    std::filesystem::remove_all(store.directory());
    std::filesystem::remove_all(store.directory().string() + ".old");
    // The authority starts watching while the directory is absent.
    FileRecordPermissionAuthority authority(store);
    authority.requestRecordPermission(answers.completion());
    c.takeAway(store.directory());
    // What `talvorinctl mic allow` does: make the directory again and record the answer.
    ASSERT_TRUE(store.write(kRecordPermissionGranted));
    // This request completes at once from the grant; waiting for two answers shows that the first
    // request, made before the directory went away, was answered too.
    authority.requestRecordPermission(answers.completion());
    ASSERT_TRUE(env.runUntil([&] { return answers.count() == 2; }));
    EXPECT_THAT(answers.answers(), ElementsAre(1, 1)) << "the first request too";
    env.runUntil([] { return dispatch::ConcurrentQueue::global().pendingCount() == 0; });
  }
}

TEST_F(FileRecordPermissionAuthorityTest,
       AnswersWrittenFromAnotherThreadWhileRequestsArriveReachEveryRequest) {
  FileRecordPermissionAuthority authority(store);
  // The writer races the 20 requests: whether a request reads the grant at once or waits for it,
  // every one must end with 1.
  std::thread writer([&] { store.write(kRecordPermissionGranted); });
  for (int i = 0; i < 20; ++i) authority.requestRecordPermission(recorder.completion());
  writer.join();
  ASSERT_TRUE(waitForAnswers(20));
  EXPECT_EQ(recorder.answers(), std::vector<BOOL>(20, 1));
}

TEST_F(FileRecordPermissionAuthorityTest, WithoutAStoreNothingIsOnRecordAndRequestsAreRefused) {
  // With no store, nothing can ever be recorded, so a request is refused with 0 rather than left
  // waiting.
  FileRecordPermissionAuthority authority(std::nullopt);
  EXPECT_EQ(authority.recordPermission(), kRecordPermissionUndetermined);
  authority.requestRecordPermission(recorder.completion());
  ASSERT_TRUE(waitForAnswers(1));
  EXPECT_THAT(recorder.answers(), ElementsAre(0));
}

TEST_F(FileRecordPermissionAuthorityTest, AStoreThatCannotBeWatchedRefusesInsteadOfWaitingForever) {
  std::ofstream(temporary.path() / "file") << "x";
  // A regular file stands where the store's parent directory would be, so the directory can be
  // neither made nor watched.
  FileRecordPermissionAuthority authority(RecordPermissionStore(temporary.path() / "file" / "s"));
  authority.requestRecordPermission(recorder.completion());
  ASSERT_TRUE(waitForAnswers(1));
  EXPECT_THAT(recorder.answers(), ElementsAre(0));
}

TEST_F(FileRecordPermissionAuthorityTest, DestroyingTheAuthorityLetsWaitingCompletionsGoUncalled) {
  // The token is moved into the completion; its weak_ptr expiring shows that the authority
  // destroyed the waiting completion along with itself.
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watched = token;
  std::atomic<int> calls{0};
  {
    FileRecordPermissionAuthority authority(store);
    authority.requestRecordPermission([token = std::move(token), &calls](BOOL) { ++calls; });
  }
  EXPECT_TRUE(watched.expired());
  // A grant written after destruction, followed by a full drain, still leaves calls at 0.
  ASSERT_TRUE(store.write(kRecordPermissionGranted));
  env.runUntil([] { return dispatch::ConcurrentQueue::global().pendingCount() == 0; });
  EXPECT_EQ(calls.load(), 0);
}

}  // namespace
