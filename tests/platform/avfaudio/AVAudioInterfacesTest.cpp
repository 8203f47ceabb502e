/*
 * Tests that AVAudioApplication and AVAudioSession read and request record permission through the
 * authority set for their own interface. Without any override, both interfaces share the
 * application's stored answer. StubAuthority counts its calls and answers at once, and each scoped
 * override puts a stub behind one interface for the length of its scope. The last test points
 * XDG_STATE_HOME at a temporary directory and runs the task environment until the asynchronous
 * answer arrives.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/avfaudio/AVAudioApplication.h"
#include "platform/avfaudio/AVAudioSession.h"
#include "platform/avfaudio/RecordPermissionAuthority.h"
#include "platform/avfaudio/RecordPermissionStore.h"
#include "platform/dispatch/ConcurrentQueue.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/ScopedTemporaryDirectory.h"
#include "tests/support/TaskEnvironment.h"

namespace {

using namespace avfaudio;
using ::testing::ElementsAre;

// An authority that reports a set value and answers each request with a set answer, at once.
class StubAuthority final : public RecordPermissionAuthority {
 public:
  // The request answer defaults to 1.
  explicit StubAuthority(std::uint32_t value, BOOL answer = 1) : value_(value), answer_(answer) {}
  std::uint32_t recordPermission() override {
    ++reads;
    return value_;
  }
  void requestRecordPermission(Completion completion) override {
    ++requests;
    completion(answer_);
  }
  std::atomic<int> reads{0};
  std::atomic<int> requests{0};

 private:
  std::uint32_t value_;
  BOOL answer_;
};

TEST(AVAudioInterfacesTest, EachInterfaceAsksTheAuthorityBehindItAndPassesEveryValueThrough) {
  // The values include the three known constants, plus 0 and an arbitrary value, to show each
  // value is passed through rather than mapped. The two stubs answer 2 and 0, so the handler's
  // order of answers shows which authority replied.
  for (std::uint32_t value : {kRecordPermissionGranted, kRecordPermissionDenied,
                              kRecordPermissionUndetermined, 0u, 0x61626364u}) {
    SCOPED_TRACE(value);
    StubAuthority application(value, 2);
    StubAuthority session(value, 0);
    ScopedRecordPermissionAuthorityOverride a(AudioInterface::application, application);
    ScopedRecordPermissionAuthorityOverride s(AudioInterface::session, session);

    EXPECT_EQ(static_cast<NSInteger>(AVAudioApplication::sharedInstance()->recordPermission()),
              static_cast<NSInteger>(value));
    // Reading through the application leaves the session's authority untouched.
    EXPECT_EQ(application.reads.load(), 1);
    EXPECT_EQ(session.reads.load(), 0);
    EXPECT_EQ(static_cast<NSUInteger>(AVAudioSession::sharedInstance()->recordPermission()),
              static_cast<NSUInteger>(value));
    EXPECT_EQ(session.reads.load(), 1);

    std::vector<BOOL> answers;
    AVAudioApplication::requestRecordPermissionWithCompletionHandler(
        [&](BOOL granted) { answers.push_back(granted); });
    AVAudioSession::sharedInstance()->requestRecordPermission(
        [&](BOOL granted) { answers.push_back(granted); });
    EXPECT_THAT(answers, ElementsAre(2, 0)) << "the answer reaches the handler unchanged";
    EXPECT_EQ(application.requests.load(), 1);
    EXPECT_EQ(session.requests.load(), 1);
  }
}

TEST(AVAudioInterfacesTest, SharedInstancesAreTheSameObjectEachTime) {
  EXPECT_EQ(AVAudioApplication::sharedInstance(), AVAudioApplication::sharedInstance());
  EXPECT_EQ(AVAudioSession::sharedInstance(), AVAudioSession::sharedInstance());
}

TEST(AVAudioInterfacesTest, WithoutAnOverrideBothInterfacesShareTheApplicationsStoredAnswer) {
  talvorin::test::TaskEnvironment env;
  talvorin::test::ScopedTemporaryDirectory temporary;
  ASSERT_FALSE(temporary.path().empty());
  // The application's authority finds its store the first time it is used.
  talvorin::test::ScopedEnvironmentVariable stateHome("XDG_STATE_HOME", temporary.path().string());
  EXPECT_EQ(AVAudioSession::sharedInstance()->recordPermission(),
            AVAudioSessionRecordPermission::Undetermined);

  auto store = RecordPermissionStore::application();
  ASSERT_TRUE(store.has_value());
  // The store's directory sits directly under the temporary XDG_STATE_HOME.
  EXPECT_EQ(store->directory().parent_path(), temporary.path());
  ASSERT_TRUE(store->write(kRecordPermissionDenied));
  EXPECT_EQ(AVAudioApplication::sharedInstance()->recordPermission(),
            AVAudioApplicationRecordPermission::Denied);
  EXPECT_EQ(AVAudioSession::sharedInstance()->recordPermission(),
            AVAudioSessionRecordPermission::Denied);

  std::atomic<int> answers{0};
  std::atomic<bool> granted{true};
  // The stored value is Denied, so the session's request answers not granted.
  AVAudioSession::sharedInstance()->requestRecordPermission([&](BOOL answer) {
    granted = answer != 0;
    ++answers;
  });
  // The answer arrives asynchronously, so the task environment runs until the handler has been
  // called once.
  ASSERT_TRUE(env.runUntil([&] { return answers.load() == 1; }));
  EXPECT_FALSE(granted.load());
  // The global queue is drained so that no queued work is left when the scoped directory and
  // variable are undone at the end of the test.
  env.runUntil([] { return dispatch::ConcurrentQueue::global().pendingCount() == 0; });
}

}  // namespace
