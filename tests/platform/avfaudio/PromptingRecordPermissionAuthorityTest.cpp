/*
 * Tests the prompting authority as the application arranges it: a FileRecordPermissionAuthority
 * over a temporary store, with a RecordPermissionPrompt that presents through FakePrompts.
 * Requests made while undetermined share one prompt, and a button answer is recorded in the store
 * and reaches every waiting completion. An answer written to the store directly takes the prompt
 * down. Closing the prompt unanswered leaves requests waiting. A stored answer, a display that
 * cannot ask, or no prompt at all leave requests to the store's file authority.
 */
#include "platform/avfaudio/PromptingRecordPermissionAuthority.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/avfaudio/FileRecordPermissionAuthority.h"
#include "platform/avfaudio/RecordPermissionCode.h"
#include "platform/dispatch/ConcurrentQueue.h"
#include "tests/platform/avfaudio/FakePrompts.h"
#include "tests/support/ScopedTemporaryDirectory.h"
#include "tests/support/TaskEnvironment.h"

namespace {

using namespace avfaudio;
using talvorin::test::FakePrompts;
using State = FakePrompts::State;
using ::testing::ElementsAre;

// The answers that completions receive, from whichever thread calls them.
class Answers {
 public:
  RecordPermissionAuthority::Completion completion() {
    // Captures this; completions may run on the global queue, hence the mutex, and TearDown drains
    // that queue before answers is destroyed.
    return [this](BOOL granted) {
      std::lock_guard lock(mutex_);
      answers_.push_back(granted);
    };
  }
  std::vector<BOOL> received() const {
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<BOOL> answers_;
};

// The application's arrangement: the store's file authority, asking through a display's prompts.
class PromptingRecordPermissionAuthorityTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Completions already queued must not outlive the answers they write to.
    env.runUntil([] { return dispatch::ConcurrentQueue::global().pendingCount() == 0; });
  }

  bool waitForAnswers(std::size_t count) {
    return env.runUntil([&] { return answers.received().size() >= count; });
  }

  // Order matters: store uses temporary, fromStore uses store, and authority holds fromStore and
  // reaches prompts through this, all declared earlier.
  talvorin::test::TaskEnvironment env;
  talvorin::test::ScopedTemporaryDirectory temporary;
  RecordPermissionStore store{temporary.path() / "state"};
  Answers answers;
  FakePrompts prompts;
  FileRecordPermissionAuthority fromStore{store};
  // The content's last value, 1, is the default button index, here "OK".
  PromptingRecordPermissionAuthority authority{
      fromStore, std::make_shared<RecordPermissionPrompt>(
                     store, display::PromptContent{"Heading", "Detail", {"Don't Allow", "OK"}, 1},
                     [this](const display::PromptContent& content, display::PromptHandler handler) {
                       return prompts.present(content, std::move(handler));
                     })};
};

TEST_F(PromptingRecordPermissionAuthorityTest, RequestsShareOnePromptAndEveryOneHearsItsAnswer) {
  struct Case {
    std::size_t button;
    BOOL granted;
    std::uint32_t recorded;
  };
  const Case cases[] = {{RecordPermissionPrompt::kOKButton, 1, kRecordPermissionGranted},
                        {RecordPermissionPrompt::kDontAllowButton, 0, kRecordPermissionDenied}};
  // answers is shared across cases, so the expected total grows by three per case.
  std::size_t answered = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Each case starts undetermined so its first request prompts.
    ASSERT_TRUE(store.reset());
    const std::size_t shownBefore = prompts.shown().size();
    authority.requestRecordPermission(answers.completion());
    authority.requestRecordPermission(answers.completion());
    env.runUntilIdle();
    // Made after the first two were processed, this request still joins the prompt that is up, so
    // only one prompt is added.
    authority.requestRecordPermission(answers.completion());
    env.runUntilIdle();
    ASSERT_EQ(prompts.shown().size(), shownBefore + 1);
    EXPECT_EQ(answers.received().size(), answered);

    // Answering the prompt records the code in the store and completes all three waiting requests.
    prompts.answerLast(c.button);
    answered += 3;
    ASSERT_TRUE(waitForAnswers(answered));
    const auto received = answers.received();
    ASSERT_EQ(received.size(), answered);
    // Only the last three are this case's answers; earlier cases' answers remain in front.
    EXPECT_THAT(std::vector<BOOL>(received.end() - 3, received.end()),
                ElementsAre(c.granted, c.granted, c.granted));
    EXPECT_EQ(store.read(), c.recorded);
  }
}

TEST_F(PromptingRecordPermissionAuthorityTest, AnAnswerFromTheCommandClosesThePromptAndAnswers) {
  authority.requestRecordPermission(answers.completion());
  env.runUntilIdle();
  ASSERT_EQ(prompts.upCount(), 1u);

  // The grant is written straight to the store. The request is answered, and the prompt is taken
  // down as dismissed rather than answered.
  ASSERT_TRUE(store.write(kRecordPermissionGranted));  // `talvorinctl mic allow`
  ASSERT_TRUE(waitForAnswers(1));
  ASSERT_TRUE(env.runUntil([&] { return prompts.upCount() == 0; }));
  EXPECT_EQ(prompts.shown()[0].state, State::dismissed);
  EXPECT_THAT(answers.received(), ElementsAre(1));
}

TEST_F(PromptingRecordPermissionAuthorityTest, ClosedUnansweredTheRequestsWaitAndTheNextAsksAgain) {
  authority.requestRecordPermission(answers.completion());
  env.runUntilIdle();
  // nullopt closes the prompt without a button: nothing is recorded and the request keeps waiting.
  prompts.answerLast(std::nullopt);
  env.runUntilIdle();
  EXPECT_TRUE(answers.received().empty());
  EXPECT_EQ(prompts.upCount(), 0u);

  // The next request shows a second prompt, and its OK answers both the old and the new request,
  // giving 1, 1.
  authority.requestRecordPermission(answers.completion());
  env.runUntilIdle();
  ASSERT_EQ(prompts.shown().size(), 2u);
  prompts.answerLast(RecordPermissionPrompt::kOKButton);
  ASSERT_TRUE(waitForAnswers(2));
  EXPECT_THAT(answers.received(), ElementsAre(1, 1));
}

TEST_F(PromptingRecordPermissionAuthorityTest, AStoredAnswerNeverPromptsUntilItIsReset) {
  // With a denial on record the request completes at once with 0, and no prompt is ever shown.
  ASSERT_TRUE(store.write(kRecordPermissionDenied));
  authority.requestRecordPermission(answers.completion());
  ASSERT_TRUE(waitForAnswers(1));
  // Running until idle gives any prompt posted by the request a chance to appear before checking
  // none did.
  env.runUntilIdle();
  EXPECT_TRUE(prompts.shown().empty());
  EXPECT_EQ(authority.recordPermission(), kRecordPermissionDenied);

  // After the reset the store reads undetermined, so the next request prompts again.
  ASSERT_TRUE(store.reset());  // `talvorinctl mic reset`
  authority.requestRecordPermission(answers.completion());
  env.runUntilIdle();
  EXPECT_EQ(prompts.upCount(), 1u);
  EXPECT_EQ(authority.recordPermission(), kRecordPermissionUndetermined);
}

TEST_F(PromptingRecordPermissionAuthorityTest, WithoutADisplayRequestsWaitForTheCommandAsBefore) {
  // present now returns nullptr, so nothing is shown and the request waits on the store as the
  // file authority alone would.
  prompts.canAsk = false;
  authority.requestRecordPermission(answers.completion());
  env.runUntilIdle();
  EXPECT_TRUE(prompts.shown().empty());
  EXPECT_TRUE(answers.received().empty());

  ASSERT_TRUE(store.write(kRecordPermissionGranted));
  ASSERT_TRUE(waitForAnswers(1));
  EXPECT_THAT(answers.received(), ElementsAre(1));
}

TEST_F(PromptingRecordPermissionAuthorityTest, WithoutAPromptEveryRequestGoesStraightToTheStore) {
  // With a null prompt, plain hands requests straight to fromStore.
  PromptingRecordPermissionAuthority plain(fromStore, nullptr);
  plain.requestRecordPermission(answers.completion());
  ASSERT_TRUE(store.write(kRecordPermissionDenied));
  ASSERT_TRUE(waitForAnswers(1));
  EXPECT_THAT(answers.received(), ElementsAre(0));
  // No task is left posted on the main queue, since no prompt was ever scheduled.
  EXPECT_EQ(env.pendingTaskCount(), 0u);
}

}  // namespace
